// The import of a species-by-relevé matrix: as a dBase table, or as
// delimited text through the work table CSV-O4.DBF; both end in IMPORTDB1.
#include <algorithm>
#include <string>
#include <vector>

#include "fileset/tables.h"
#include "frame/area_rows.h"
#include "frame/error_screens.h"
#include "frame/settings.h"
#include "import/csv_reader.h"
#include "import/import.h"
#include "import/import_common.h"
#include "import/matrix.h"
#include "store/transaction.h"
#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/file_ops.h"
#include "platform/file_seam.h"
#include "store/errors.h"
#include "store/work_areas.h"
#include "ui/browse.h"
#include "ui/console.h"
#include "ui/dialogs.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/pick_list.h"
#include "ui/screen_services.h"

namespace orvex::import {

using cp437::lit;
using frame::db;
using frame::settings;
namespace fld = fileset::fld;

namespace {

std::string trim_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Each stop and the end of IMPORTDB1 go through here, so the source or work table does not stay
// open in the scratch area.
void close_scratch() { db().area(fileset::kAreaScratch).close(); }

void line(std::string_view text) {
  ui::con_write(text);
  ui::con_newline();
}

// The explanation screen and the chooser; the chosen name, or empty.
std::string explain_and_choose(const std::string& pattern) {
  ui::set_color(settings().FARB_N);
  ui::clear_screen();
  static const char* const kText[] = {
      "Importierte Datei muß folgende Struktur haben:",
      "   1.Zeile, ab 3.Spalte: Aufnahmenummern",
      "   ab 2.Zeile: 1.Spalte: Artname; 2.Spalte: Schicht; ab 3.Spalte: Aufnahmen",
      "",
      " Beispiel:",
      "                     1  2  3  4",
      "   Lamium album  F   +  r  2  r",
      "   Urtica dioica F   1     3",
      "   Poa annua     F      3  4  2"};
  int row = 1;
  for (const char* t : kText) ui::write_at(row++, 0, lit(t));
  ui::FLAECHE(5, 50, 21, 77);
  const std::vector<std::string> names = directory_names({pattern});
  if (names.empty()) {
    ui::write_at(7, 51, "Keine Dateien");
    ui::keyboard().wait();
    return {};
  }
  ui::write_at(24, 12, std::string(lit("Abbrechen mit Esc        Wählen mit ")) + "\x18\x19 " +
                           kEnterSymbol);
  const int n = ui::pick_list(6, 51, 20, 76, names);
  // pick_list answers with a 1-based position, and zero or less means nothing was chosen; a choice
  // of 1 gives names[0].
  if (n <= 0) return {};
  return names[static_cast<std::size_t>(n - 1)];
}

// Whether a text file can be read at all.
bool readable(const std::string& name, std::string* bytes) {
  try {
    // The buffer takes the size the file reports, then shrinks to the count read_at returns; a
    // FileError from opening, sizing or reading makes the file count as unreadable.
    auto f = platform::file_seam().open(platform::resolve_path(name), platform::OpenMode::kRead);
    bytes->resize(static_cast<std::size_t>(f->size()));
    bytes->resize(f->read_at(0, bytes->data(), bytes->size()));
    return true;
  } catch (const platform::FileError&) {
    return false;
  }
}

}  // namespace

std::vector<store::FieldSpec> csv_work_fields(const CsvText& csv) {
  // The widest row sets the column count: rows of 5 values give 3 relevé columns and fields
  // ARTNAME, STR, A1 to A3; a text of 1 or 2 columns still gets one A-field, and 258 or more
  // columns are cut to 255 A-fields.
  std::size_t columns = 0;
  for (const auto& r : csv.rows) columns = std::max(columns, r.size());
  const std::size_t releve_columns = std::min<std::size_t>(columns > 2 ? columns - 2 : 1, kMaxMatrixColumns);
  std::vector<int> width(releve_columns + 2, 1);
  width[0] = fileset::kNameWidth;
  for (std::size_t c = 2; c < releve_columns + 2; ++c) width[c] = fileset::kDeckWidth;
  // Widening starts at column 1, so ARTNAME keeps its fixed width whatever the names' length, and
  // no field grows past 254.
  for (const auto& r : csv.rows)
    for (std::size_t c = 1; c < std::min(r.size(), width.size()); ++c)
      width[c] = std::max(width[c], static_cast<int>(std::min<std::size_t>(r[c].size(), 254)));
  std::vector<store::FieldSpec> f = {{"ARTNAME", 'C', width[0], 0}, {"STR", 'C', width[1], 0}};
  for (std::size_t c = 2; c < width.size(); ++c)
    f.push_back({"A" + std::to_string(c - 1), 'C', width[c], 0});
  return f;
}

void IMPORTDBF() {
  frame::RoutineScope routine("IMPORTDBF", __LINE__);
  const std::string name = explain_and_choose("*.dbf");
  if (name.empty()) return;
  if (!open_in_scratch(name)) return;
  db().area(fileset::kAreaScratch).go_top();
  IMPORTDB1();
}

void IMPORTCSV() {
  frame::RoutineScope routine("IMPORTCSV", __LINE__);
  store::WorkAreas& w = db();
  const std::string name = explain_and_choose("*.*");
  if (name.empty()) return;
  std::string bytes;
  if (!readable(name, &bytes)) {
    cannot_open(name);
    return;
  }
  const CsvText csv = read_csv(bytes);

  // The work table: reused when it is there, made for this text otherwise.
  w.select(fileset::kAreaScratch);
  // An existing work table keeps its own fields, so values beyond its field count are dropped when
  // the rows are written.
  if (platform::file_exists(kCsvWorkTable)) {
    if (!open_in_scratch(kCsvWorkTable)) return;
  } else {
    w.create(kCsvWorkTable, csv_work_fields(csv));
  }
  store::Area& table = w.area(fileset::kAreaScratch);
  // Zapping removes the rows of any earlier import before this text's rows go in.
  table.zap();
  const store::RecordLayout& l = table.layout();
  RecordImage rec(l);
  for (const std::vector<std::string>& row : csv.rows) {
    // Each CSV row, the first one included, becomes one record with its values put into the fields
    // in order; that first record later serves as the header row with the relevé numbers.
    rec.reset();
    std::string bytes_of = rec.take();
    for (std::size_t i = 0; i < row.size() && i < l.fields.size(); ++i)
      put_text(bytes_of, l.fields[i], row[i]);
    table.append(bytes_of);
  }
  // The rows are committed before IMPORTDB1 reads the table again through a scan.
  table.commit();
  table.go_top();
  IMPORTDB1();
}

// Runs on whatever table is open in the scratch area: a browse the user must leave with Enter, the
// code check, the layer check and the transfer. Each check that fails closes the scratch area and
// returns before anything is staged, so a stopped import leaves the relevé and data tables as they
// were.
void IMPORTDB1() {
  frame::RoutineScope routine("IMPORTDB1", __LINE__);
  store::WorkAreas& w = db();
  store::Area& src = w.area(fileset::kAreaScratch);

  // 1. Column check.
  ui::clear_screen();
  ui::write_at(22, 1, lit("Überprüfen Sie, ob die Spalteneinteilung korrekt ist (Handbuch!)"));
  ui::write_at(23, 1, std::string("Import abbrechen mit Esc        Weiter mit ") + kEnterSymbol);
  ui::box(5, 2, 19, 78);
  src.go_top();
  {
    frame::AreaRows rows(src);
    ui::browse(rows, 6, 3, 18, 77);
  }
  // Leaving the browse with any key but Enter abandons the import.
  if (ui::keyboard().last_key() != ui::key::kEnter) {
    close_scratch();
    return;
  }

  // The matrix in memory: header row, relevé columns, species rows.
  const store::RecordLayout& l = src.layout();
  const int name_i = src.field_index(fld::ARTNAME);
  const int layer_i = src.field_index(fld::STR);
  // The field's bytes are taken as stored, blank padding included; trimming is left to the matrix
  // functions.
  auto text = [&](const char* rec, int i) {
    const store::Field& f = l.fields[static_cast<std::size_t>(i)];
    return std::string(rec + f.offset, static_cast<std::size_t>(f.width));
  };
  Matrix m;
  std::vector<std::string> field_names;
  for (const store::Field& f : l.fields) field_names.push_back(f.name);
  bool header = true;
  const bool hide = w.deleted_hidden();
  // The first record not skipped is the header, so with deleted records hidden a deleted first
  // record does not become it; a record counts as deleted when its first byte is '*'.
  src.table().scan(1, [&](uint32_t recno, const char* rec) {
    if (hide && rec[0] == '*') return true;
    if (header) {
      std::vector<std::string> values;
      for (std::size_t i = 0; i < l.fields.size(); ++i) values.push_back(text(rec, static_cast<int>(i)));
      m.column_fields = matrix_columns(field_names, values);
      // m.codes[k] is the code read from the header cell of column m.column_fields[k], and every
      // species row's cells follow the same order.
      for (int f : m.column_fields) m.codes.push_back(matrix_code(values[static_cast<std::size_t>(f)]));
      header = false;
      return true;
    }
    MatrixRow r;
    r.recno = recno;
    r.name = text(rec, name_i);
    r.layer = text(rec, layer_i);
    for (int f : m.column_fields) r.cells.push_back(text(rec, f));
    m.rows.push_back(std::move(r));
    return true;
  });

  // 2. Codes.
  ui::clear_screen();
  line(lit("Überprüfung auf Eindeutigkeit der Aufnahmenummern..."));
  line("");
  const std::vector<ColumnCheck> checks = check_matrix_codes(m.codes, existing_codes());
  bool twice = false;
  bool invalid = false;
  auto column_name = [&](std::size_t c) {
    return cp437::upper(field_names[static_cast<std::size_t>(m.column_fields[c])]);
  };
  for (std::size_t c = 0; c < checks.size(); ++c) {
    const ColumnCheck& k = checks[c];
    const int row = ui::cursor_row();
    ui::con_write(k.code);
    switch (k.fault) {
      // A faultless code is written and the cursor sent back to the start of its row, so the next
      // code overwrites it and only faulty codes remain as lines.
      case CodeFault::kNone:
        ui::set_cursor(row, 0);
        continue;
      case CodeFault::kExists:
        ui::con_write(" kommt mehrfach vor!");
        twice = true;
        break;
      case CodeFault::kTwice:
        // other_column counts from 1, so the -1 turns it into a position: an other_column of 1
        // names the first relevé column.
        ui::con_write(" kommt mehrfach vor! (Spalten " +
                      column_name(static_cast<std::size_t>(k.other_column - 1)) + " und " +
                      column_name(c) + ")");
        twice = true;
        break;
      case CodeFault::kCharacters:
        ui::con_write(lit(" ist als Aufnahmenummer ungültig (Spalte ") + column_name(c) + ")");
        invalid = true;
        break;
    }
    ui::con_newline();
  }
  // Every code is checked and shown before the stop, so one pass lists all faults.
  if (twice || invalid) {
    ui::con_newline();
    if (twice) line(lit("Aufnahmenummern nicht eindeutig, Import nicht möglich!!"));
    if (invalid)
      line(lit("Aufnahmenummern ungültig (erlaubt: A-Z, 0-9, _), Import nicht möglich!!"));
    ui::keyboard().wait();
    close_scratch();
    return;
  }

  // 3. Layer codes.
  ui::clear_screen();
  line(lit("Überprüfung der Schichtcodes..."));
  line("");
  line(lit("Erlaubte Codes: A, B, C für Baumschicht 1, 2, 3"));
  line(lit("                D, E    für Strauchschicht 1, 2"));
  line(lit("                F       für Krautschicht"));
  line(lit("                G       für Moosschicht"));
  // Only the first bad row is reported, with its record number in the table and its name without
  // trailing blanks.
  if (const MatrixRow* bad = first_bad_layer(m.rows)) {
    line(lit("Ungültiger Schichtcode: '") + bad->layer + "' bei Zeile " +
         ui::format_integer(bad->recno, 10) + " " + trim_right(bad->name));
    line(lit("Import wird nicht durchgeführt "));
    ui::keyboard().wait();
    close_scratch();
    return;
  }

  // 4. Transfer, staged and made in one commit.
  ui::clear_screen();
  store::Area& releves = w.area(fileset::kAreaReleve);
  store::Area& data = w.area(fileset::kAreaData);
  // Relevé and species records are staged on the transaction and written together by its commit
  // once every column is handled.
  store::Transaction transfer("APPEND");
  RecordImage rel(releves.layout());
  RecordImage ln(data.layout());
  for (std::size_t c = 0; c < m.codes.size(); ++c) {
    const std::string& code = m.codes[c];
    ui::con_newline();
    ui::con_write("Aufnahme  " + code + "  ");
    const std::vector<MatrixLine> lines = matrix_lines(m, c);
    rel.reset();
    // Each column gives one relevé whose code serves as both original number and long title;
    // DATENZAHL is its count of present cells, so a column of "+", "." and "2" gives 2, and an
    // all-absent column still gives a relevé with 0.
    rel.text(fld::ORIG_AUFNR, code).text(fld::LANGTITEL, code);
    rel.number(fld::DATENZAHL, static_cast<double>(lines.size()));
    transfer.append(releves, rel.take());
    int number = 0;
    std::string dots;
    for (const MatrixLine& ml : lines) {
      ln.reset();
      ln.text(fld::ARTNAME, ml.row->name)
          .text(fld::STR, ml.row->layer)
          .text(fld::DECK, ml.cover)
          .text(fld::AUFNCODE, code)
          .number(fld::ALFDNR, ++number);
      transfer.append(data, ln.take());
      dots += '.';
    }
    ui::con_write(dots);
  }
  transfer.commit();
  close_scratch();
}

}  // namespace orvex::import
