// The entry of the indicator-value function: its state, the entry menu and
// the table chooser.
#include <algorithm>

#include "fileset/tables.h"
#include "frame/error_screens.h"
#include "frame/settings.h"
#include "indicator/indicator.h"
#include "indicator/indicator_files.h"
#include "platform/cp437.h"
#include "platform/dos_find.h"
#include "platform/file_ops.h"
#include "platform/text.h"
#include "store/errors.h"
#include "store/work_areas.h"
#include "ui/console.h"
#include "ui/dialogs.h"
#include "ui/menu.h"
#include "ui/pick_list.h"
#include "ui/screen_services.h"

namespace orvex::indicator {

using cp437::lit;
using frame::db;
using frame::settings;

// A function-local static, so every caller shares one state that is built on first use and lives
// for the rest of the program.
ZwState& zw_state() {
  static ZwState s;
  return s;
}

void reset_zw_state() {
  ZwState& z = zw_state();
  // Assigning a default-built ZwState discards the options and results of an earlier run before
  // the defaults below are set.
  z = ZwState{};
  // The default table is taken from the current directory when it exists there, otherwise from the
  // program directory.
  z.ZWDATEI = platform::file_exists(kDefaultTableName)
                  ? std::string(kDefaultTableName)
                  : frame::program_dir() + kDefaultTableName;
  z.weights = unweighted();
  z.GEW_STRING = MACHE_GEW_(z.weights);
}

void O5ZEIGW() {
  frame::RoutineScope routine("O5ZEIGW", __LINE__);
  reset_zw_state();
  ZwState& z = zw_state();
  const frame::Settings& s = settings();
  // The bar starts on item 4, the run item; after a table is chosen, choice 1 keeps the bar on the
  // file item.
  int choice = 4;
  for (;;) {
    ui::set_color(s.FARB_N);
    ui::clear_screen();
    ui::write_in(s.FTITEL, 0, 0, "Zeigerwerte zuordnen:");
    ui::write_at(2, 0, "Details zur Methodik bitte unbedingt in:");
    ui::write_at(3, 0, "'Zeigerwerte von Pflanzen in Mitteleuropa' nachlesen!!");
    ui::BUTTON3(7, 2, 15, 78, 1);
    ui::write_at(9, 4, std::string(19, ' ') + z.ZWDTITEL);
    ui::LightBar menu;
    menu.prompt(8, 4, "Zeigerwertdatei :  " + z.ZWDATEI.substr(0, 55))
        .prompt(11, 4, std::string("falls Art nicht vorhanden    : ") +
                           (z.ZWZUORDART == 1 ? "Nachfragen" : "keine Zeigerwerte zuordnen"))
        .prompt(12, 4, std::string("falls Schicht nicht vorhanden: ") +
                           (z.ZWZUORDSCH == 1 ? "Nachfragen" : "beste Schicht zuordnen"))
        .prompt(14, 4, ">> Zeigerwerte zuordnen     ");
    // run gives 0 on cancel, which leaves; items 2 and 3 toggle between the values 1 and 2; any
    // other number runs the assignment, opens the output menu only when ZWZUORDNEN returns true,
    // and leaves.
    switch (menu.run(choice)) {
      case 0:
        return;
      case 1: {
        const std::optional<ChosenTable> t = ZWD_LADEN();
        // A cancelled chooser empties both name and title rather than keeping the previous table.
        z.ZWDATEI = t ? t->name : std::string();
        z.ZWDTITEL = t ? t->title : std::string();
        choice = 1;
        break;
      }
      case 2:
        z.ZWZUORDART = z.ZWZUORDART == 1 ? 2 : 1;
        break;
      case 3:
        z.ZWZUORDSCH = z.ZWZUORDSCH == 1 ? 2 : 1;
        break;
      default:
        if (ZWZUORDNEN()) ZWAUSGMENU();
        return;
    }
  }
}

std::optional<ChosenTable> ZWD_LADEN() {
  frame::RoutineScope routine("ZWD_LADEN", __LINE__);
  const frame::Settings& s = settings();
  ui::set_color(s.FARB_N);
  ui::clear_screen();
  ui::write_at(1, 1, "Zeigerwertdatei laden:");
  ui::box(3, 3, 17, 79);

  std::vector<platform::DirEntry> files = platform::find_all("*.o5z", 0);
  // Sorted by upper-cased name, so the list order ignores case.
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
    return cp437::upper(a.name) < cp437::upper(b.name);
  });
  std::vector<std::string> lines;
  std::vector<std::string> titles;
  store::WorkAreas& w = db();
  const int selected = w.selected();
  // Each candidate is opened in the chooser area; the area selected before is selected again after
  // the loop.
  w.select(fileset::kAreaChooser);
  for (const platform::DirEntry& f : files) {
    std::string title = "(Datei nicht lesbar)";
    long count = 0;
    // A store error keeps the unreadable-file title and a count of 0; an empty table keeps that
    // title as well.
    try {
      if (w.use(f.name)) {
        store::Area& a = w.current();
        count = static_cast<long>(a.record_count());
        if (count > 0) {
          a.go_to(1);
          title = a.get("ARTNAME");
        }
      } else {
        title = "(Datei in Verwendung)";
      }
    } catch (const store::StoreError&) {
    }
    // Each candidate is closed again before the next one is opened, even after a failed use.
    w.current().close();
    title = text::pad(title, kNameWidth);
    titles.push_back(title);
    lines.push_back(text::pad(f.name, 12) + ": " + title + " " + ui::format_integer(count, 6));
  }
  w.select(selected);

  const int n = ui::pick_list(4, 4, 16, 78, lines);
  // pick_list numbers from 1, so n - 1 indexes both files and titles; 0 or less means nothing was
  // chosen.
  if (n <= 0) return std::nullopt;
  return ChosenTable{text::trim_right(files[static_cast<std::size_t>(n - 1)].name),
                     titles[static_cast<std::size_t>(n - 1)]};
}

}  // namespace orvex::indicator
