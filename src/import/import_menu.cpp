// The import menu and the import of another file set of this program.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "fileset/fileset.h"
#include "fileset/tables.h"
#include "frame/error_screens.h"
#include "frame/settings.h"
#include "import/import.h"
#include "import/import_common.h"
#include "store/transaction.h"
#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "store/errors.h"
#include "store/work_areas.h"
#include "ui/console.h"
#include "ui/dialogs.h"
#include "ui/keyboard.h"
#include "ui/menu.h"
#include "ui/pick_list.h"
#include "ui/screen_services.h"

namespace orvex::import {

using cp437::lit;
using frame::db;
using frame::settings;
namespace fld = fileset::fld;

// ---------------------------------------------------------------- menu

void O5IMPORT() {
  frame::RoutineScope routine("O5IMPORT", __LINE__);
  // The sixth prompt is "<< Zurück ". After each choice the bar starts there, so a following Enter
  // leaves the menu, while choice 5 only redraws it.
  constexpr int kBack = 6;
  int choice = 1;
  for (;;) {
    ui::set_color(settings().FARB_N);
    ui::clear_screen();
    ui::write_at(1, 1, "Import in die aktuelle Datei");
    ui::write_at(4, 2, " VOR dem Import wird empfohlen, eine SICHERUNGSKOPIE der jetzt ");
    ui::write_at(5, 2, lit(" geöffneten Datei anzulegen, sowie die Hinweise im Handbuch zu beachten."));
    ui::BUTTON3(8, 5, 16, 73, 1);
    ui::LightBar menu;
    menu.prompt(9, 7, "ORVEX5-Datei importieren      ")
        .prompt(10, 7, lit("Ältere ORVEX-Datei importieren"))
        .prompt(11, 7, "dBase-Tabelle importieren (Handbuch beachten!)")
        .prompt(12, 7, "Tabelle (Comma Delimited, CSV) importieren")
        .prompt(13, 7, "(Weitere Formate in weiter Ferne)")
        .prompt(15, 7, lit("<< Zurück "));
    menu.run(choice);
    switch (choice) {
      case 1: IMPORTO5(); break;
      case 2: IMPORTO4(); break;
      case 3: IMPORTDBF(); break;
      case 4: IMPORTCSV(); break;
      case 5: break;
      default: return;  // Esc or "<< Zurück "
    }
    choice = kBack;
  }
}

// ---------------------------------------------------------------- own format

namespace {

std::string trim_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A field of a raw record without its trailing blanks.
std::string field_text(const store::RecordLayout& l, const char* rec, const char* name) {
  // A field missing from the layout gives empty text.
  const int i = l.find(name);
  if (i < 0) return {};
  const store::Field& f = l.fields[static_cast<std::size_t>(i)];
  return trim_right(std::string(rec + f.offset, static_cast<std::size_t>(f.width)));
}

std::string field_raw(const store::RecordLayout& l, const char* rec, const char* name) {
  const int i = l.find(name);
  if (i < 0) return {};
  const store::Field& f = l.fields[static_cast<std::size_t>(i)];
  return std::string(rec + f.offset, static_cast<std::size_t>(f.width));
}

void line(std::string_view text) {
  ui::con_write(text);
  ui::con_newline();
}

// The question after a warning: true to go on.
bool go_on_despite_losses() {
  const std::string previous = ui::set_color(settings().FHELL2);
  ui::con_write(lit("Import trotz möglicher Datenverluste fortsetzen (j/n)?"));
  ui::set_color(previous);
  return key_says_yes();
}

// One header item as the structure check shows it.
std::string header_description(const store::RecordLayout& l, const char* rec) {
  // A missing field counts as 0. The value is cut toward zero and right-aligned in ten characters.
  const auto num = [&](const char* name) {
    const int i = l.find(name);
    double v = 0;
    if (i >= 0) {
      const store::Field& f = l.fields[static_cast<std::size_t>(i)];
      v = store::parse_number(std::string_view(rec + f.offset, static_cast<std::size_t>(f.width)));
    }
    return ui::format_integer(static_cast<long long>(v), 10);
  };
  // The raw fields go in with their padding, so two descriptions match only when the names, types
  // and sizes match and the text columns of the two definition tables have the same widths.
  return field_raw(l, rec, fld::K_BEZEICHN) + " " + field_raw(l, rec, fld::FIELD_NAME) + " " +
         field_raw(l, rec, fld::FIELD_TYPE) + " " + num(fld::FIELD_LEN) + " " + num(fld::FIELD_DEC);
}

// A table of the source set, or nullptr after "konnte nicht geöffnet
// werden" when it is missing, damaged or held by another program.
std::unique_ptr<SourceTable> open_source(const std::string& name) {
  try {
    return std::make_unique<SourceTable>(name);
  } catch (const store::OpenError&) {
    cannot_open(name);
    return nullptr;
  }
}

}  // namespace

void IMPORTO5() {
  frame::RoutineScope routine("IMPORTO5", __LINE__);
  store::WorkAreas& w = db();
  const frame::Settings& s = settings();
  ui::set_color(s.FARB_N);
  ui::clear_screen();
  ui::write_at(0, 0, "Import...");

  // 1. Choice.
  const std::vector<std::string> names = directory_names({"*.o5o"});
  ui::FLAECHE(5, 3, 20, 35);
  if (names.empty()) {
    ui::write_at(7, 4, "Keine Dateien");
    ui::keyboard().wait();
    return;
  }
  // pick_list returns the 1-based position of the chosen name; 0 or less means nothing was chosen.
  const int n = ui::pick_list(6, 4, 19, 34, names);
  if (n <= 0) return;
  const std::string name = names[static_cast<std::size_t>(n - 1)];
  // When the chosen options table is already open in this program, its area is read; otherwise it
  // is opened in the scratch area and closed again after its first record has been read.
  store::Area* own = area_holding(platform::resolve_path(name));
  if (!own && !open_in_scratch(name)) return;
  store::Area& src_options = own ? *own : w.area(fileset::kAreaScratch);
  // Keeps the name up to and including its first dot ("PLOT.o5o" -> "PLOT."), to which the
  // extensions of the other tables are added.
  const std::string base = name.substr(0, name.find('.') + 1);
  src_options.go_top();
  const std::string src_cover = trim_right(src_options.get(fld::DECKDISKRL));
  const std::string src_layers = trim_right(src_options.get(fld::STRDISKRLI));
  if (!own) src_options.close();

  // 2. Scales.
  ui::clear_screen();
  store::Area& options = w.area(fileset::kAreaOptions);
  options.go_top();
  const std::string cover = trim_right(options.get(fld::DECKDISKRL));
  const std::string layers = trim_right(options.get(fld::STRDISKRLI));
  line(lit("Übereinstimmung der Skalen wird geprüft..."));
  line("");
  line(cover);
  line(src_cover);
  if (cover != src_cover) line(lit("Skalen stimmen nicht überein, Datenverluste möglich!"));
  line("");
  line(layers);
  line(src_layers);
  if (layers != src_layers) line(lit("Skalen stimmen nicht überein, Datenverluste möglich!"));
  // Asks once, even when both scales differ.
  if ((cover != src_cover || layers != src_layers) && !go_on_despite_losses()) return;

  // 3. Header structure.  Caption rows have no value and no column, so
  // there is nothing of theirs to lose.
  ui::clear_screen();
  line(lit("Übereinstimmung der Kopfdatenstuktur wird geprüft..."));
  bool warned = false;
  {
    // The block limits the life of the source definitions table, so it is closed again before the
    // codes are checked.
    const std::unique_ptr<SourceTable> src_defs_table = open_source(base + fileset::kExtHeaderDef);
    if (!src_defs_table) return;
    SourceTable& src_defs = *src_defs_table;
    store::Area& defs = w.area(fileset::kAreaHeaderDef);
    std::unordered_map<std::string, std::string> own_defs;
    defs.for_each_visible([&](const char* rec) {
      const std::string fname = cp437::upper(field_text(defs.layout(), rec, fld::FIELD_NAME));
      // Own definitions are keyed by their upper-cased field name; with duplicate names, emplace
      // keeps the first.
      if (!fname.empty()) own_defs.emplace(fname, header_description(defs.layout(), rec));
      return true;
    });
    // Only source definitions are looked up, so a header field that only the open file set has
    // raises no warning.
    src_defs.scan([&](uint32_t, const char* rec) {
      const std::string fname =
          cp437::upper(field_text(src_defs.layout(), rec, fld::FIELD_NAME));
      if (fname.empty()) return;
      const std::string d = header_description(src_defs.layout(), rec);
      auto it = own_defs.find(fname);
      if (it == own_defs.end()) {
        line(d + " ... " + "nicht vorhanden, Datenverluste!!!");
        warned = true;
      } else if (it->second != d) {
        line(it->second);
        line(d);
        line(lit("Kopfdaten stimmen nicht überein, Datenverluste möglich!"));
        warned = true;
      }
    });
  }
  if (warned && !go_on_despite_losses()) return;

  // 4. Relevé codes.
  ui::clear_screen();
  line(lit("Eindeutigkeit der Aufnahmenummern wird geprüft..."));
  const ExistingCodes existing = existing_codes();
  const std::unique_ptr<SourceTable> src_releves_table = open_source(base + fileset::kExtReleve);
  if (!src_releves_table) return;
  SourceTable& src_releves = *src_releves_table;
  std::vector<uint32_t> releve_recnos;
  bool clash = false;
  // The record numbers of the visible relevés, in physical order, decide later the order in which
  // both lines and header records are appended.
  src_releves.scan([&](uint32_t recno, const char* rec) {
    releve_recnos.push_back(recno);
    const std::string code = field_raw(src_releves.layout(), rec, fld::ORIG_AUFNR);
    const int row = ui::cursor_row();
    ui::con_write(code);
    if (existing.has(code)) {
      ui::con_write(" kommt mehrfach vor!");
      ui::con_newline();
      clash = true;
    } else {
      // Returns to the start of the row so that the next code overwrites this one; only clashing
      // codes stay on screen.
      ui::set_cursor(row, 0);
    }
  });
  if (clash) {
    ui::con_newline();
    line(lit("Aufnahmenummern nicht eindeutig, Import nicht möglich!!"));
    ui::keyboard().wait();
    return;
  }

  // The other two tables are opened before the question, so that a table
  // that cannot be read stops the import before anything is written.
  const std::unique_ptr<SourceTable> src_data_table = open_source(base + fileset::kExtData);
  if (!src_data_table) return;
  const std::unique_ptr<SourceTable> src_internal_table = open_source(base + fileset::kExtInternal);
  if (!src_internal_table) return;

  // 5. Confirmation.
  ui::con_newline();
  ui::con_newline();
  ui::con_newline();
  ui::con_write(lit("Import jetzt durchführen (j/n)?"));
  if (!key_says_yes()) return;

  // 6. Transfer, staged first and made in one commit.
  ui::clear_screen();
  line("Import wird durchgeführt...");
  // The appends of all three tables are gathered here and written by commit().
  store::Transaction transfer("APPEND");
  {
    // Lines: the source's lines grouped by their relevé's code in one pass,
    // then taken relevé by relevé.  Codes are compared upper-cased, as the
    // program's own ordering of the lines does, so that a line whose code
    // differs from its relevé's only in case is not lost.
    SourceTable& src_data = *src_data_table;
    store::Area& data = w.area(fileset::kAreaData);
    const FieldCopier copy(src_data.layout(), data.layout());
    const store::Field& code_f =
        src_data.layout().fields[static_cast<std::size_t>(src_data.layout().find(fld::AUFNCODE))];
    std::unordered_map<std::string, std::vector<uint32_t>> lines_of;
    // One pass maps each upper-cased relevé code to the record numbers of its lines, in physical
    // order.
    src_data.scan([&](uint32_t recno, const char* rec) {
      lines_of[cp437::upper(std::string_view(rec + code_f.offset, static_cast<std::size_t>(code_f.width)))]
          .push_back(recno);
    });
    for (uint32_t recno : releve_recnos) {
      const char* rec = src_releves.table().record(recno);
      const std::string code = field_raw(src_releves.layout(), rec, fld::ORIG_AUFNR);
      ui::con_newline();
      ui::con_write(static_cast<long long>(recno));
      ui::con_write(" ");
      ui::con_write(field_text(src_releves.layout(), rec, fld::LANGTITEL));
      auto it = lines_of.find(cp437::upper(code));
      // A relevé without lines adds nothing here; its header record is still appended below.
      if (it == lines_of.end()) continue;
      // Lines are appended relevé by relevé, so each relevé's lines stay together; lines whose
      // code belongs to no relevé of the source are not copied.
      for (uint32_t l : it->second) transfer.append(data, copy.copy(src_data.table().record(l)));
    }
  }
  ui::con_newline();
  line("Kopfdaten werden angefügt...");
  {
    store::Area& releves = w.area(fileset::kAreaReleve);
    const FieldCopier copy(src_releves.layout(), releves.layout());
    // Header records follow all the lines, in the same relevé order.
    for (uint32_t recno : releve_recnos)
      transfer.append(releves, copy.copy(src_releves.table().record(recno)));
  }
  line(lit("Interne Artenliste wird angefügt..."));
  {
    SourceTable& src_internal = *src_internal_table;
    store::Area& internal = w.area(fileset::kAreaInternal);
    const FieldCopier copy(src_internal.layout(), internal.layout());
    // The whole internal species list of the source is appended, in scan order.
    src_internal.scan([&](uint32_t, const char* rec) { transfer.append(internal, copy.copy(rec)); });
  }
  transfer.commit();

  // The rebuild recounts the list from the lines; every opening does the
  // same, so it needs no place in the commit.
  line(lit("Interne Artenliste wird neu aufgebaut..."));
  fileset::MAKEO5A(true);
}

}  // namespace orvex::import
