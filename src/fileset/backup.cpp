#include "fileset/backup.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>

#include "fileset/tables.h"
#include "frame/error_screens.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/drives.h"
#include "platform/file_ops.h"
#include "platform/file_seam.h"
#include "store/dbf_table.h"
#include "store/errors.h"
#include "store/table_copy.h"
#include "store/work_areas.h"
#include "ui/dialogs.h"
#include "ui/form_input.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/screen_services.h"

namespace orvex::fileset {

namespace {

using cp437::lit;
using frame::db;
using frame::settings;

// Room the original left for a diskette's directory entries and clusters.
constexpr int64_t kBackupReserve = 5500;

// The table extension of a work area of the set.
const char* area_extension(int area) {
  switch (area) {
    case kAreaInternal: return kExtInternal;
    case kAreaReleve: return kExtReleve;
    case kAreaHeaderDef: return kExtHeaderDef;
    case kAreaOptions: return kExtOptions;
    default: return kExtData;
  }
}

std::string host_dir_of(const std::string& host_path) {
  const std::string::size_type slash = host_path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host_path.substr(0, slash);
}

std::string host_name_of(const std::string& host_path) {
  const std::string::size_type slash = host_path.find_last_of('/');
  return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

// A message at row 8, column 14 with the OK button under it.
void refuse(const std::string& message) {
  ui::write_at(8, 14, message);
  ui::OK(9, 25);
}

}  // namespace

int64_t backup_required_bytes(const std::vector<uint64_t>& table_sizes) {
  int64_t sum = kBackupReserve;
  for (uint64_t s : table_sizes) sum += static_cast<int64_t>(s);
  return sum;
}

std::string backup_target(char drive, std::string_view set_file_name, std::string_view ext) {
  const std::string_view::size_type cut = set_file_name.find_last_of("\\/:");
  if (cut != std::string_view::npos) set_file_name.remove_prefix(cut + 1);
  return std::string(1, drive) + ":" + base_path(set_file_name) + std::string(ext);
}

void copy_table_safely(store::Area& source, const std::string& target) {
  const std::string host = platform::resolve_for_create(target);
  // A hidden name in the same directory (a rename cannot cross file
  // systems); a listing of tables never shows it.
  const std::string temp = host_dir_of(host) + "/.orvex-backup-" + host_name_of(host);
  platform::FileSeam& seam = platform::file_seam();
  try {
    store::copy_to_table(source, temp);
    // Synced under the temporary name first: after the rename the name
    // stands for a whole table, whatever happens to the medium then.
    seam.open(temp, platform::OpenMode::kReadWrite)->sync();
    seam.rename(temp, host);
  } catch (...) {
    // Whatever was written stays under the temporary name only; take it
    // away when the medium still lets us.
    try {
      seam.remove(temp);
    } catch (const platform::FileError&) {
    }
    try {
      throw;
    } catch (const platform::FileError&) {
      store::rethrow_io_error("COPY TO");
    }
  }
}

void SICHKOPIE() {
  const frame::Settings& s = settings();
  frame::RoutineScope routine("SICHKOPIE", __LINE__);

  // 1.
  ui::panel(s.FARB_AUFKA, 3, 10, 13, 70);
  ui::write_at(4, 12, "Sicherungskopie auf Diskette erstellen:");

  // 2. Deleted records count: the tables are measured as they lie on disk.
  std::vector<uint64_t> sizes;
  for (int area : kBackupAreas) sizes.push_back(db().area(area).table("COPY TO").byte_size());
  const int64_t required = backup_required_bytes(sizes);

  // 3., 4.
  std::string drive = "A";
  ui::Form form;
  ui::write_at(7, 14, "Sichern auf Laufwerk: ");
  form.add_after(drive, "!");
  ui::write_at(8, 14, "(Abbrechen mit Esc)");
  ui::cursor_on(true);
  const int last = form.read();
  ui::cursor_on(false);
  const char letter = static_cast<char>(cp437::upper(drive).empty() ? ' ' : cp437::upper(drive)[0]);
  if (last == ui::key::kEsc || letter == ' ') return;

  // 5.
  ui::clear_region(6, 12, 9, 68);

  // 6., 7.
  if (!platform::drive_ready(letter)) {
    refuse("Laufwerk " + std::string(1, letter) + ": nicht bereit!");
    return;
  }
  // A target that is one of the open tables themselves (the set lies in
  // the target drive's current directory) would be replaced under the
  // open table, and every later change would go to a file no longer there.
  for (int area : kBackupAreas) {
    const std::string target = backup_target(letter, s.AUFNLI, area_extension(area));
    if (platform::same_file(target, db().area(area).path())) {
      refuse(lit("Ziel ist die geöffnete Datei selbst!"));
      return;
    }
  }
  if (platform::disk_free(letter) < required) {
    refuse("Zuwenig freier Speicherplatz!");
    return;
  }

  // 8.
  bool overwrite_agreed = false;
  for (int area : kBackupAreas) {
    routine.at(__LINE__);
    const std::string target = backup_target(letter, s.AUFNLI, area_extension(area));
    const int row = 3 + area;
    ui::write_at(row, 12, target + " ...");
    if (!overwrite_agreed && platform::file_exists(target)) {
      ui::write_at(6, 30, lit(" Existiert bereits. Überschreiben?"));
      if (!ui::JANEIN(7, 35, 1)) return;
      overwrite_agreed = true;
      ui::clear_region(5, 30, 10, 68);
    }
    copy_table_safely(db().area(area), target);
    ui::write_at(row, 12, target + " kopiert.");
  }
}

}  // namespace orvex::fileset
