#include "fileset/chooser.h"

#include <algorithm>
#include <utility>

#include "fileset/tables.h"
#include "frame/error_screens.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/text.h"
#include "platform/dos_services.h"
#include "platform/file_ops.h"
#include "store/errors.h"
#include "store/work_areas.h"
#include "ui/console.h"
#include "ui/dialogs.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/pick_list.h"
#include "ui/screen_services.h"

namespace orvex::fileset {

namespace {

using text::pad;
using text::trim_right;

using cp437::lit;
using frame::db;
using frame::settings;

constexpr int kFileNameWidth = 12;
constexpr int kTitleWidth = 50;
const char* const kNoFiles = "(keine Dateien)";

// The title of an options table, read with the table opened exclusively in
// the chooser's area.  A table another program holds, a file that is no
// table, or a table without DATEITITEL all read as "in use".
std::string file_set_title(const std::string& name) {
  static const std::string kInUse = std::string("(Datei in Verwendung)") + std::string(29, ' ');
  store::WorkAreas& w = db();
  const int selected = w.selected();
  const bool was_shared = w.shared_open();
  w.set_shared_open(false);
  w.select(kAreaChooser);
  std::string title = kInUse;
  try {
    if (w.use(name)) {
      store::Area& a = w.area(kAreaChooser);
      for (const auto& f : a.layout().fields) {
        if (f.name == fld::DATEITITEL && f.type == 'C') {
          a.go_top();
          title = a.get(fld::DATEITITEL);
          break;
        }
      }
    }
  } catch (const store::StoreError&) {
    title = kInUse;
  }
  w.area(kAreaChooser).close();
  w.set_shared_open(was_shared);
  w.select(selected);
  return pad(title, kTitleWidth);
}

bool is_options_table(const std::string& name, int attr) {
  if (attr < 0 || (attr & (platform::kAttrDirectory | platform::kAttrLabel)) != 0) return false;
  return cp437::upper(name).find(".O5O") != std::string::npos;
}

std::string upper_key(int k) {
  if (k <= 0 || k > 255) return {};
  return std::string(1, cp437::upper(static_cast<char>(k)));
}

// The header rows 2-4: drive, directory and the N hint with their hot
// letters.
void draw_header() {
  const frame::Settings& s = settings();
  ui::set_color(s.FARB_N);
  ui::clear_region(2, 0, 4, 79);
  ui::write_at(2, 3, "Laufwerk   : ");
  ui::write_at(3, 3, "Verzeichnis: ");
  ui::write_at(4, 3, lit("Neue Aufnahmendatei erstellen: Taste N drücken"));
  ui::set_color(s.FHELL2);
  ui::write_at(2, 3, "L");
  ui::write_at(3, 3, "V");
  ui::write_at(4, 3, "N");
  ui::write_at(4, 40, "N");
  ui::set_color(s.FHELL1);
  ui::write_at(2, 16, platform::DRIVENAME() + ":");
  ui::write_at(3, 16, platform::DIRNAME());
  ui::set_color(s.FARB_N);
}

}  // namespace

std::string chooser_sort_key(std::string_view date, std::string_view time) {
  std::string key = pad(date, 10) + pad(time, 8);
  for (char& c : key) c = static_cast<char>(255 - static_cast<unsigned char>(c));
  return key;
}

std::vector<std::string> file_list_lines() {
  std::vector<std::pair<std::string, std::string>> keyed;
  for (std::string name = platform::FINDFIRST("*.*", platform::kAttrAll); !name.empty();
       name = platform::FINDNEXT()) {
    if (static_cast<int>(keyed.size()) >= kMaxFileSets) break;
    if (!is_options_table(name, platform::FINDATTR())) continue;
    // Take the entry's date and time before the table is opened: the find
    // state belongs to this search alone.
    const std::string date = platform::date_text(platform::FINDDATE());
    const std::string time = platform::FINDTIME();
    std::string line = pad(name, kFileNameWidth) + " " + file_set_title(name) + " " + date;
    keyed.emplace_back(chooser_sort_key(date, time), std::move(line));
    ui::con_write(".");
  }
  if (keyed.empty()) return {kNoFiles};
  // Equal date and time: by name, which starts the line.
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::string> lines;
  lines.reserve(keyed.size());
  for (auto& [key, line] : keyed) lines.push_back(std::move(line));
  return lines;
}

int DATEIWAHLF(int mode, int /*item*/, int /*row*/) {
  // The idle call comes before any key of this list: the last key then
  // still belongs to the screen before (an Enter there must not choose).
  if (mode == ui::kPickIdle) return ui::kPickContinue;
  const int k = ui::keyboard().last_key();
  if (k == ui::key::kEnter) return ui::kPickChoose;
  if (k == ui::key::kEsc) return ui::kPickEnd;
  const std::string u = upper_key(k);
  if (u == "V" || u == "L" || u == "N") return ui::kPickEnd;
  return ui::kPickContinue;
}

std::string DATMAN() {
  frame::RoutineScope routine("DATMAN", __LINE__);
  const frame::Settings& s = settings();
  ui::set_color(s.FARB_N);
  ui::clear_screen();
  ui::write_at(0, 0, lit("Aufnahmedatei öffnen:"));
  ui::BUTTON3(5, 1, 23, 78, 0);
  for (;;) {
    draw_header();
    ui::clear_region(6, 3, 22, 76);
    ui::write_at(10, 3, "Dateien werden gelesen...");
    const std::vector<std::string> lines = file_list_lines();
    ui::clear_region(6, 3, 22, 76);
    const int n = ui::pick_list(6, 3, 22, 76, lines, DATEIWAHLF);
    if (n > 0) return trim_right(lines[static_cast<size_t>(n - 1)].substr(0, kFileNameWidth));
    const int k = ui::keyboard().last_key();
    if (k == ui::key::kEsc) return {};
    const std::string u = upper_key(k);
    if (u == "N") return kNewFileSet;
    if (u == "V") VERZWAHL(6, 6, 21, 43);
    if (u == "L") LAUFWAHL(6, 6, 21, 43);
    // The window of either choice lies over the list; redraw it all.
    ui::set_color(s.FARB_N);
    ui::BUTTON3(5, 1, 23, 78, 0);
  }
}

std::string LAUFWAHL(int top, int left, int bottom, int right) {
  frame::RoutineScope routine("LAUFWAHL", __LINE__);
  const frame::Settings& s = settings();
  const std::string previous = ui::set_color(s.FTITEL);
  ui::FLAECHE(top, left, bottom, right);
  ui::write_at(top, left + 5, lit("Laufwerk wählen:"));
  ui::set_color(s.FARB_N);
  ui::write_at(top + 1, left + 2, "Laufwerke werden gelesen...");

  const std::string letters = platform::DRIVESTR();
  const std::string current = platform::DRIVENAME();
  std::vector<std::string> lines;
  int position = 1;
  for (const char l : letters) {
    const std::string letter(1, l);
    if (letter == current) position = static_cast<int>(lines.size()) + 1;
    if (l == 'A' || l == 'B') {
      lines.push_back(letter + ": Diskette");
    } else {
      lines.push_back(letter + ": " + platform::FINDFIRST(letter + ":*.*", platform::kAttrLabel));
    }
  }
  // Starting on the current drive's line looks the same as moving there
  // with Down keys, and leaves keys the user typed ahead alone.
  const int n = ui::pick_list(top + 1, left + 2, bottom - 1, right - 1, lines, nullptr, position);
  ui::set_color(previous);
  if (n <= 0) return {};
  const std::string chosen = lines[static_cast<size_t>(n - 1)].substr(0, 1);
  platform::CHDRIVE(chosen);
  return chosen;
}

std::string VERZWAHL(int top, int left, int bottom, int right) {
  frame::RoutineScope routine("VERZWAHL", __LINE__);
  std::vector<std::string> lines;
  const bool root = platform::DIRNAME() == "\\";
  for (std::string name = platform::FINDFIRST("*.*", platform::kAttrAll); !name.empty();
       name = platform::FINDNEXT()) {
    if (static_cast<int>(lines.size()) + (root ? 0 : 1) >= kMaxDirectories) break;
    if ((platform::FINDATTR() & platform::kAttrDirectory) == 0 || name[0] == '.') continue;
    lines.push_back("[" + name + "]");
  }
  std::sort(lines.begin(), lines.end());
  // The parent line stays first whatever characters the names begin with.
  if (!root) lines.insert(lines.begin(), lit("[..] Übergeordnetes Verzeichnis"));

  ui::FLAECHE(top, left, bottom, right);
  ui::write_at(top, left + 2, lit("Verzeichnis wählen:"));
  const int n = ui::pick_list(top + 1, left + 2, bottom - 1, right - 1, lines);
  if (n <= 0) return {};
  const std::string& line = lines[static_cast<size_t>(n - 1)];
  const size_t close = line.find(']');
  const std::string name = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  if (name.rfind("..", 0) == 0) {
    platform::CHDIR("..");
  } else {
    std::string dir = platform::DIRNAME();
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    platform::CHDIR(dir + name);
  }
  return name;
}

}  // namespace orvex::fileset
