// The option screen of the tab-separated raw table and the dialog of the
// transposed table.
#include <string>
#include <vector>

#include "export/export_menu.h"
#include "export/export_screens.h"
#include "frame/output_file.h"
#include "export/tab_separated.h"
#include "fileset/chooser.h"
#include "fileset/tables.h"
#include "frame/error_screens.h"
#include "frame/settings.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/drives.h"
#include "platform/text.h"
#include "store/work_areas.h"
#include "ui/console.h"
#include "ui/dialogs.h"
#include "ui/form_input.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/screen_services.h"

namespace orvex::exports {

using cp437::lit;
using frame::settings;
namespace fld = fileset::fld;

namespace {

std::string current_dir_text() {
  return std::string(1, platform::current_drive()) + ":" + platform::dir_name();
}

// The header items (type C or N in either case) with the included
// relevés' values.
std::vector<TabHeaderLine> header_lines() {
  // Reads the header definitions from the top and keeps those of type C or N. Each name is mapped
  // to a field of the relevé layout; an item whose index comes back negative gets an empty value
  // for every relevé.
  store::WorkAreas& db = frame::db();
  store::Area& k = db.area(fileset::kAreaHeaderDef);
  store::Area& h = db.area(fileset::kAreaReleve);
  struct Item {
    std::string label;
    int field;
  };
  std::vector<Item> items;
  const int type_f = k.field_index(fld::FIELD_TYPE);
  const int name_f = k.field_index(fld::FIELD_NAME);
  const int label_f = k.field_index(fld::K_BEZEICHN);
  // The definition area's record position is saved and restored afterwards; a position of 0, or
  // one past the record count, is not restored.
  const uint32_t here = k.recno();
  for (k.go_top(); !k.eof(); k.skip(1)) {
    const char t = cp437::upper(k.get(type_f)[0]);
    if (t != 'C' && t != 'N') continue;
    items.push_back({k.get(label_f), h.layout().find(text::trim(k.get(name_f)))});
  }
  if (here > 0 && here <= k.record_count()) k.go_to(here);
  std::vector<TabHeaderLine> out(items.size());
  for (size_t i = 0; i < items.size(); ++i) out[i].label = items[i].label;
  const store::Field& mark = h.field(h.field_index(fld::SELEKTIERT));
  // Records starting with '*' or with a non-blank selection mark are skipped, so each header line
  // gets one value per kept record.
  h.table().scan(1, [&](uint32_t, const char* rec) {
    if (rec[0] == '*' || rec[mark.offset] != ' ') return true;
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].field < 0) {
        out[i].values.emplace_back();
      } else {
        const store::Field& f = h.field(items[i].field);
        // The raw field bytes of the full width are kept; tab_separated_table trims them.
        out[i].values.emplace_back(rec + f.offset, static_cast<size_t>(f.width));
      }
    }
    return true;
  });
  return out;
}

// Writes the tab-separated raw table into `name` in the current directory.
void write_table(const std::string& name, const std::string& empty) {
  // The progress bar is drawn with three cells marked, and fully marked only after a successful
  // write. On a DOS error, the code is shown instead and the screen is cleared.
  ui::set_color(settings().FARB_N);
  ui::clear_screen();
  ui::write_at(0, 0, "Export in Tabellenform in Datei: " + current_dir_text() + "\\" + text::trim(name));
  ui::BUTTON3(3, 2, 5, 77, 0);
  std::string bar;
  for (int i = 0; i < 70; ++i) bar += '\xB0';
  ui::write_at(4, 5, bar);
  ui::write_at(4, 5, "\xB2\xB2\xB2");

  TabTableOptions o;
  o.fileset_name = settings().AUFNLI;
  o.title = frame::db().area(fileset::kAreaOptions).get(fld::DATEITITEL);
  o.when = platform::local_now();
  o.empty_cell = empty;
  o.header = header_lines();
  // tab_separated_table switches the raw table to layer-constancy order, and it stays so.
  const std::string bytes = tab_separated_table(raw_table(), o);
  const int err = write_export_file(text::trim(name), bytes);
  if (err != 0) {
    ui::clear_screen();
    ui::con_write("DOS-Fehler " + std::to_string(err));
    ui::con_wait();
    ui::clear_screen();
    return;
  }
  bar.clear();
  for (int i = 0; i < 70; ++i) bar += '\xB2';
  ui::write_at(4, 5, bar);
}

}  // namespace

// A menu loop in which choice is both the light-bar selection and the next step. Each case sets it
// and hands it to the next light-bar run. It starts at 5 with edit_name true, so the first pass
// skips the light bar and opens the file-name field directly.
void EXPEXCEL2() {
  frame::RoutineScope routine("EXPEXCEL2", __LINE__);
  std::string name = "TABELLE1.TXT";
  std::string empty = ".";
  int choice = 5;
  bool edit_name = true;
  for (;;) {
    ui::set_color(settings().FARB_N);
    ui::clear_screen();
    ui::BUTTON3(8, 1, 23, 78, 1);
    ui::write_at(5, 3, "Tabelle als ASCII-Text-Datei mit Tabulatoren getrennt");
    ui::write_at(6, 3, lit("(für Import in Excel, Word usw.)"));
    ui::write_at(9, 3, "----- Optionen -----------");
    ui::write_at(13, 3, "----- Ausgabedatei -------");
    ui::write_at(11, 28, empty);
    ui::write_at(14, 16, std::string(1, platform::current_drive()) + ":");
    ui::write_at(15, 16, platform::dir_name());
    ui::write_at(16, 16, name);
    if (!edit_name) {
      ui::LightBar bar;
      bar.prompt(10, 3, "TWINSPAN-Reihenfolge importieren");
      bar.prompt(11, 3, lit("Zeichen für leere Zelle:"));
      bar.prompt(14, 3, "Laufwerk   :");
      bar.prompt(15, 3, "Verzeichnis:");
      bar.prompt(16, 3, "Dateiname  :");
      bar.prompt(18, 3, lit(">> Export durchführen "));
      bar.prompt(19, 3, "<< Abbrechen ");
      ui::cursor_on(false);
      bar.run(choice);
    }
    edit_name = false;
    switch (choice) {
      case 1:
        IMPORTTWI();
        // Choice 6 is handed to the next light-bar run.
        choice = 6;
        break;
      case 2: {
        ui::Form form;
        form.add(11, 28, empty, "X");
        ui::cursor_on(true);
        form.read();
        ui::cursor_on(false);
        break;
      }
      case 3:
        fileset::LAUFWAHL(9, 1, 23, 78);
        break;
      case 4:
        fileset::VERZWAHL(9, 1, 23, 78);
        break;
      case 5: {
        ui::Form form;
        form.add(16, 16, name, std::string(12, 'X'));
        ui::cursor_on(true);
        const int k = form.read();
        ui::cursor_on(false);
        // The key picks the item handed to the next light-bar run: 6 after Enter or Down, 7 after
        // Esc, and 4 for any other key.
        choice = (k == ui::key::kEnter || k == ui::key::kDown) ? 6 : k == ui::key::kEsc ? 7 : 4;
        break;
      }
      case 6:
        if (OUTFILTEST(0, 0, name, "")) {
          write_table(name, empty);
          return;
        }
        // When OUTFILTEST rejects the name, the next pass skips the light bar and reopens the name
        // field.
        choice = 5;
        edit_name = true;
        break;
      default:
        return;
    }
  }
}

// The empty-cell form is passed to OUTFILE together with the name and path. The export uses the
// table's current order as the last export left it. On a DOS error only the code is shown;
// otherwise the end of the written text is displayed.
void EXPTRANSPO() {
  frame::RoutineScope routine("EXPTRANSPO", __LINE__);
  ui::set_color(settings().FARB_N);
  ui::clear_screen();
  ui::BUTTON3(4, 1, 23, 78, 1);
  ui::write_at(6, 3, "Transponierte Tabelle als ASCII-Text-Datei mit Tabulatoren getrennt");
  ui::write_at(12, 3, lit("Zeichen für leere Zelle:"));
  std::string empty = " ";
  ui::Form form;
  form.add_after(empty, "X");
  std::string name = "TRANSTAB.TXT ";
  std::string path;
  ui::cursor_on(true);
  const bool ok = OUTFILE(15, 3, name, path, form);
  ui::cursor_on(false);
  if (!ok) return;
  ui::clear_screen();
  const std::string bytes = transposed_table(raw_table(), empty);
  const int err = write_export_file(ui::text_file_name(output_file_name(name, path)), bytes);
  if (err != 0) {
    ui::con_write("DOS-Fehler " + std::to_string(err));
    ui::con_wait();
    return;
  }
  show_text_tail(bytes, 22);
}

}  // namespace orvex::exports
