// IMPORTTWI: the screen around the TWINSPAN order import.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "export/export_menu.h"
#include "export/export_screens.h"
#include "export/twinspan_order.h"
#include "fileset/tables.h"
#include "frame/error_screens.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/dos_find.h"
#include "platform/dos_path.h"
#include "platform/drives.h"
#include "platform/text.h"
#include "store/work_areas.h"
#include "ui/console.h"
#include "ui/dialogs.h"
#include "ui/keyboard.h"
#include "ui/pick_list.h"
#include "ui/screen_services.h"

namespace orvex::exports {

using cp437::lit;
using frame::settings;
namespace fld = fileset::fld;

namespace {

// A line for the protocol and the screen.
void out_line(const std::string& l) {
  ui::con_write(l);
  ui::con_newline();
}

// The stop of a run: the prompt goes into the protocol, the key is awaited
// on the screen.
void stop_with_key(const std::string& last) {
  // With echo off, the prompt line reaches the protocol file but is not shown on the screen.
  ui::set_console_echo(false);
  ui::con_write(last);
  ui::con_newline();
  ui::set_console_echo(true);
  // The protocol file is closed before the key is awaited.
  ui::text_file_close();
  ui::con_wait();
}

}  // namespace

void IMPORTTWI() {
  frame::RoutineScope routine("IMPORTTWI", __LINE__);
  ui::set_color(settings().FARB_N);
  ui::clear_screen();
  // The drive letter, a colon and the directory name; shown as the path and used below to name the
  // protocol file.
  const std::string here = std::string(1, platform::current_drive()) + ":" + platform::dir_name();
  ui::write_at(0, 0, lit("Übertragen von TWINSPAN-Reihung der Aufnahmen in ORVEX5-Kopfdaten:"));
  ui::write_at(3, 6, "TWINSPAN-Ausgabedatei (.TWI)");
  ui::write_at(4, 6, "Pfad: " + here);
  ui::BUTTON3(5, 5, 22, 27, 0);
  std::vector<platform::DirEntry> found = platform::find_all("*.twi", 0);
  std::vector<std::string> names;
  for (const auto& e : found) names.push_back(e.name);
  // Sorted without regard to case, comparing the CP437 upper-case forms.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return cp437::upper(a) < cp437::upper(b);
  });
  if (names.empty()) {
    ui::write_at(7, 6, "Keine Dateien");
    ui::keyboard().wait();
    return;
  }
  ui::write_at(24, 12, lit("Abbrechen mit Esc        Wählen mit ") + "\x18\x19\x11\xD9");
  const int pick = ui::pick_list(6, 7, 21, 25, names);
  // A pick of zero or below returns without reading; otherwise pick 1 is names[0].
  if (pick <= 0) return;
  const std::string file = names[static_cast<size_t>(pick - 1)];

  ui::clear_screen();
  ui::con_write("Datei " + file + " wird eingelesen...");
  ui::con_newline();
  TwiListing listing;
  {
    // Opened in binary, so read_twi itself sees each CR and byte 26.
    std::FILE* f = std::fopen(platform::resolve_path(file).c_str(), "rb");
    if (!f) {
      ui::con_write("Datei kann nicht gelesen werden: " + file);
      ui::con_wait();
      return;
    }
    listing = read_twi(f);
    std::fclose(f);
  }
  // This case returns before the relevé table is read or the protocol file is opened.
  if (!listing.has_species) {
    ui::con_write("Order of Species nicht gefunden!");
    ui::con_wait();
    return;
  }

  // Every relevé of the relevé table, included or not, in physical order.
  store::Area& h = frame::db().area(fileset::kAreaReleve);
  const store::Field& code_f = h.field(h.field_index(fld::ORIG_AUFNR));
  std::vector<std::string> codes;
  std::vector<uint32_t> recnos;
  h.table().scan(1, [&](uint32_t recno, const char* rec) {
    // Records beginning with '*' are left out; codes and recnos are filled together, so index i in
    // each refers to the same record.
    if (rec[0] == '*') return true;
    // The code is copied at its full field width, trailing blanks included, so it compares against
    // the 8-character padded sample names.
    codes.emplace_back(rec + code_f.offset, static_cast<size_t>(code_f.width));
    recnos.push_back(recno);
    return true;
  });
  const TwiImport result = import_twinspan_order(listing, raw_table(), codes);
  // sortord is also non-empty after kReleveNotFound, so a partial order, with -1 for the rest, is
  // written as well.
  if (!result.sortord.empty()) {
    const int sort_f = h.field_index(fld::SORTORD);
    for (size_t i = 0; i < recnos.size(); ++i) {
      h.go_to(recnos[i]);
      h.replace(sort_f, static_cast<double>(result.sortord[i]));
    }
    h.commit();
    h.go_top();
  }

  // The protocol file is opened only after the table changes are committed, so failing to open it
  // leaves those changes in place.
  if (!ui::text_file_open("TWI-O5")) {
    ui::con_write("DOS-Fehler " + std::to_string(platform::last_dos_error()));
    ui::con_wait();
    return;
  }
  const std::vector<std::string>& p = result.protocol;
  if (result.stop != TwiStop::kDone) {
    // Each protocol is non-empty at a stop; all lines but the last go to screen and file, and the
    // last line goes through stop_with_key.
    for (size_t i = 0; i + 1 < p.size(); ++i) out_line(p[i]);
    stop_with_key(p.back());
    return;
  }
  for (const std::string& l : p) out_line(l);
  ui::text_file_close();
  ui::con_newline();
  ui::con_write("Protokolldatei: " + here + "\\TWI-O5.TXT");
  ui::con_wait();
}

}  // namespace orvex::exports
