#include "frame/frame.h"

#include <cerrno>
#include <chrono>
#include <ctime>

#include "frame/error_screens.h"
#include "frame/settings.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/drives.h"
#include "platform/file_ops.h"
#include "platform/file_seam.h"
#include "platform/host_info.h"
#include "frame/program_exit.h"
#include "store/table_create.h"
#include "store/work_areas.h"
#include "ui/console.h"
#include "ui/dialogs.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/screen_services.h"

namespace orvex::frame {

namespace {

using cp437::lit;

constexpr const char* kIniName = "ORVEX5.INI";

// The Enter symbol of the key legends: a left-pointing triangle and the
// corner of the return arrow.
const std::string kEnterSymbol = "\x11\xD9";

// "ORVEX" in block letters, six cells per letter and one between; '#' marks
// the cells drawn with the medium shade (177).  34 columns wide, so the logo
// ends at column 43, left of the version box at 46.
constexpr const char* kLogo[7] = {
    " ####  #####  ##  ## ###### ##  ##",
    "##  ## ##  ## ##  ## ##     ##  ##",
    "##  ## ##  ## ##  ## ##      #### ",
    "##  ## #####   #  #  #####    ##  ",
    "##  ## ## ##   ####  ##      #### ",
    "##  ## ##  ##   ##   ##     ##  ##",
    " ####  ##  ##   ##   ###### ##  ##",
};

std::string dir_with_slash(const std::string& dir) {
  if (dir.empty() || dir.back() == '\\' || dir.back() == '/' || dir.back() == ':') return dir;
  return dir + (dir.front() == '/' ? "/" : "\\");
}

std::string two(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

std::string rtrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

std::string trim(std::string s) {
  s = rtrim(std::move(s));
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

// Tries to open the configuration table at `path` in the selected area.
// A missing file, one held by another copy of the program and one that is
// no table at all all count as "not there": the caller looks elsewhere.
bool open_ini(const std::string& path) {
  try {
    return db().dbuse(path) == 1;
  } catch (const store::StoreError&) {
    db().current().close();
    return false;
  }
}

// The name part of O5TEMPF: the clock in hundredths of a second since
// 2000-01-01 in base 36 gives eight characters for the next 900 years.  A
// counter keeps names of one run strictly increasing, so calls within one
// clock tick do not have to collide first.
std::string next_temp_name() {
  static uint64_t last = 0;
  using namespace std::chrono;
  const uint64_t centis =
      static_cast<uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() / 10) -
      94668480000ull;  // 2000-01-01 00:00:00 UTC in hundredths
  uint64_t v = centis > last ? centis : last + 1;
  last = v;
  static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string name(8, '0');
  for (int i = 7; i >= 0; --i) {
    name[static_cast<std::size_t>(i)] = digits[v % 36];
    v /= 36;
  }
  return name;
}

// Creates a new empty "*.TMP" file in `dir` (DOS name); the full DOS name on
// success, empty when the directory does not take one.
std::string create_temp_in(const std::string& dir) {
  const std::string prefix = dir_with_slash(dir);
  for (int attempt = 0; attempt < 200; ++attempt) {
    const std::string name = prefix + next_temp_name() + ".TMP";
    try {
      platform::file_seam().open(platform::resolve_for_create(name), platform::OpenMode::kCreateNew);
      return name;
    } catch (const platform::FileError& e) {
      if (e.err() != EEXIST) return {};
    }
  }
  return {};
}

std::string current_dir_dos() {
  return std::string(1, platform::current_drive()) + ":" + platform::dir_name();
}

}  // namespace

// ---------------------------------------------------------------- dates

std::string date_text() {
  const std::tm tm = platform::local_now();
  return std::to_string(tm.tm_year + 1900) + "." + two(tm.tm_mon + 1) + "." + two(tm.tm_mday);
}

std::string time_text() {
  const std::tm tm = platform::local_now();
  return two(tm.tm_hour) + ":" + two(tm.tm_min) + ":" + two(tm.tm_sec);
}

std::string program_date() {
  const auto stamp = platform::file_stamp(platform::program_file());
  if (!stamp) return date_text();
  return platform::date_text(stamp->date);
}

// ---------------------------------------------------------------- start

void O5ANCHOR() {
  RoutineScope routine("O5ANCHOR", __LINE__);
  Settings& s = settings();
  if (!s.O5INIT) S5INI();
  TITELBILD();

  // The start directory first, so that a copy of ORVEX5.INI beside the data
  // overrides the installation's; then the program's own directory.
  db().select(2);
  std::string path = dir_with_slash(current_dir_dos()) + kIniName;
  if (!open_ini(path)) {
    path = dir_with_slash(program_dir()) + kIniName;
    if (!open_ini(path)) {
      ui::set_color(s.FWARN1);
      ui::FLAECHE(18, 10, 23, 70);
      ui::write_at(20, 12, "ORVEX wurde nicht korrekt installiert");
      ui::write_at(21, 12, "(.INI nicht vorhanden)");
      ui::OK(20, 50);
      ui::set_color("w/n");
      ui::clear_screen();
      throw ProgramExit{kErrorExit};
    }
  }
  s.INIPFAD = path;

  O5LOG(kStartLogText);

  routine.at(__LINE__);
  store::Area& ini = db().area(2);
  ini.go_top();
  auto path_field = [&](const char* name) {
    std::string v = trim(ini.get(name));
    return v.empty() ? v : v + "\\";
  };
  s.OVXPFADSYS = path_field("OVXPFADSYS");
  s.OVXPFADDAT = path_field("OVXPFADDAT");
  s.OVXPFADART = path_field("OVXPFADART");
  const std::string work = rtrim(ini.get("OVXPFADWRK"));
  if (!trim(work).empty()) s.O5TEMPDIR = work;

  ui::set_color(s.FARB_N);
  ui::write_at(24, 25, "Weiter mit der Eingabetaste ");
  ui::set_color(s.FHELL2);
  ui::write_at(24, 53, kEnterSymbol);
  ui::set_color(s.FARB_N);
  if (ui::keyboard().wait() == ui::key::kEsc) {
    ui::set_color("w/n");
    ui::clear_region(24, 0, 24, 79);
    ui::set_cursor(23, 0);
    throw ProgramExit{kOrderlyExit};
  }
}

void TITELBILD() {
  const Settings& s = settings();
  ui::set_color(s.FARB_N);
  ui::clear_screen();
  ui::BUTTON3(2, 5, 19, 75, 1);
  TITELBILD1();
  ui::set_color(s.FARB_N);
  ui::BUTTON3(12, 8, 18, 72, 0);
  ui::write_at(13, 10, lit("Datenmanager für Vegetationsaufnahmen und ihre Tabellen,"));
  ui::write_at(14, 10, lit("mit Ausgabe für Tabellen-, Klassifikations- und"));
  ui::write_at(15, 10, lit("Ordinationsprogramme, für Linux-Terminals im Textmodus."));
  ui::set_color(s.FTITEL);
  ui::write_at(17, 10, lit("Probleme bitte melden, wie in README.md beschrieben."));
  ui::set_color(s.FARB_N);
}

void TITELBILD1() {
  const Settings& s = settings();
  ui::set_color(s.FHELL2);
  for (int r = 0; r < 7; ++r) {
    std::string line = kLogo[r];
    for (char& c : line)
      if (c == '#') c = static_cast<char>(177);
    ui::write_at(4 + r, 10, line);
  }
  ui::set_color(s.FARB_N);
  ui::BUTTON3(3, 46, 11, 72, 0);
  ui::write_at(4, 48, "ORVEX Version 5");
  ui::write_at(6, 48, "Release " + program_date());
  ui::write_at(8, 48, lit("Datenmanagement für"));
  ui::write_at(9, 48, "vegetationskundliche");
  ui::write_at(10, 48, "Aufnahmen & Tabellen");
}

void DECKSTR() {
  static const char* const kLayers[10] = {
      "A .. Baumschicht 1   ", "B .. Baumschicht 2   ", "C .. Baumschicht 3   ",
      "D .. Strauchschicht 1", "E .. Strauchschicht 2", "F .. Krautschicht    ",
      "G .. Moose,Flechten  ", "H .. keine feste Verwendung", "I .. keine feste Verwendung",
      "J .. keine feste Verwendung"};
  for (std::size_t i = 0; i < 10; ++i) settings().SCHIBEZ[i] = kLayers[i];
}

// ---------------------------------------------------------------- temporary files

std::string O5TEMPF() {
  const std::string dir = settings().O5TEMPDIR;
  std::string name = create_temp_in(dir);
  if (name.empty()) {
    // A fresh installation's work directory may not exist yet: one level
    // is made on demand (its parent has to be there).
    platform::make_dir(dir);
    name = create_temp_in(dir);
  }
  if (name.empty()) name = create_temp_in(current_dir_dos());
  if (name.empty()) {
    ui::set_color(settings().FARB_N);
    ui::clear_screen();
    ui::con_write(lit("Temporärdateien können nicht geöffnet werden!"));
    ui::con_newline();
    ui::con_write(lit("Schließen Sie andere Programme (z.B. Word) und versuchen Sie es erneut."));
    ui::con_newline();
    ui::con_wait();
    O5QUIT(1);
  }
  return name;
}

void O5DCREATE(const std::string& dos_name, std::string_view definition) {
  store::o5dcreate(db(), dos_name, definition, O5TEMPF());
}

// ---------------------------------------------------------------- shutdown

void CLOSEO5X() {
  store::Area& list = db().area(1);
  if (!list.used()) return;
  try {
    if (list.record_count() < 1) return;
    // While another program still uses the list the mark stays: it is
    // cleared by the last one, when nobody can be changing the list.
    if (!list.hold(store::DbfTable::Hold::kAlone)) return;
    // The index files hold every change before the mark says they can be
    // trusted.
    list.commit();
    list.go_to(1);
    if (list.lock_record()) {
      std::string name = list.get("ARTNAME");
      if (!name.empty() && name[0] != ' ') {
        name[0] = ' ';
        list.replace("ARTNAME", name);
      }
      list.unlock();
      list.commit();
    }
    list.hold(store::DbfTable::Hold::kShared);
  } catch (const store::StoreError&) {
    // The mark stays set; the next opening rebuilds the list's indexes,
    // which is exactly what a mark left behind is for.
  } catch (const platform::FileError&) {
  }
}

void O5QUIT(int QM) {
  Settings& s = settings();
  ui::cursor_on(true);
  if (QM > 1) {
    ui::set_color(s.FARB_N);
    ui::clear_screen();
    ui::write_at(13, 10, "Speichern & Beenden ...");
  }
  CLOSEO5X();
  ui::text_file_close();
  db().close_all();
  // Only after the close: the work table and the temporary indexes are among
  // the files deleted here.
  platform::delete_files(dir_with_slash(s.O5TEMPDIR) + "*.tmp");
  ui::set_color("w/n");
  if (QM == 1) {
    ui::clear_region(24, 0, 24, 79);
    ui::set_cursor(23, 0);
  } else {
    ui::clear_screen();
  }
  throw ProgramExit{kOrderlyExit};
}

}  // namespace orvex::frame
