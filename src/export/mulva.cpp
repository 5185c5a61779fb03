/*
 * Builds the tab-separated MULVA-5 import text from the raw table and writes it from an export
 * screen. mulva_text writes three blocks in turn: a line of relevé codes, one line per header
 * field of type C or N with each column's header value, and one numbered line per row with blank
 * mark in layer-and-constancy order. Every line has two leading fields and then one per relevé
 * column, so empty cells stay as empty fields. EXPMULVA5 asks for the output file, reads the
 * header values, sets the table's current order to 2, writes the text and shows its two counts.
 */
#include "export/mulva.h"

#include "export/export_menu.h"
#include "export/format_screens.h"
#include "frame/output_file.h"
#include "export/text_export.h"
#include "frame/error_screens.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/text.h"
#include "ui/console.h"
#include "ui/dialogs.h"
#include "ui/screen_services.h"

namespace orvex::exports {

namespace {

// The cell without leading and trailing blanks.
std::string_view trimmed_cell(const char* text) {
  // Reads exactly kCellWidth bytes, so the cell text need not end in a zero byte; a cell of four
  // blanks gives an empty view.
  std::string_view v(text, RawTable::kCellWidth);
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  return v;
}

}  // namespace

MulvaText mulva_text(const RawTable& table, const ExportSources& src) {
  MulvaText m;
  TextOut out;
  const size_t ncol = table.column_count();

  // The codes stand over the cells: column 1 holds the number, column 2 the
  // name, the relevés begin in column 3.
  out.put("\t");
  for (size_t c = 0; c < ncol; ++c) {
    out.put('\t');
    out.put(table.column_code(c));
  }
  out.end_line();

  // Header values of the relevés of the columns.
  std::vector<const ReleveRecord*> by_column(ncol, nullptr);
  // Only the first included relevé whose code finds a column fills it; codes without a column are
  // skipped, and a column without a relevé gets empty header fields.
  for (const ReleveRecord& r : src.releves) {
    if (r.excluded) continue;
    const long col = table.column_of(r.code);
    if (col >= 0 && !by_column[static_cast<size_t>(col)]) by_column[static_cast<size_t>(col)] = &r;
  }
  for (size_t i = 0; i < src.header_fields.size(); ++i) {
    const HeaderField& h = src.header_fields[i];
    const char t = h.type;
    // The index i still counts every header field, skipped ones too, because it indexes each
    // relevé's header_values in field order.
    if (t != 'C' && t != 'c' && t != 'N' && t != 'n') continue;
    out.put('\t');
    out.put(text::trim(h.label));
    for (const ReleveRecord* r : by_column) {
      out.put('\t');
      if (r && i < r->header_values.size()) out.put(text::trim(r->header_values[i]));
    }
    out.end_line();
    ++m.site_factors;
  }

  // Species lines: each line's cells are gathered from the columns first.
  std::vector<long> line_of(table.row_count(), -1);
  std::vector<uint32_t> rows;
  // Order 2 is read here directly, whatever order is current; line_of stays -1 for excluded rows,
  // so their cells are dropped below.
  for (uint32_t r : table.order(RowOrder::kLayerConstancy)) {
    if (table.row(r).excluded()) continue;
    line_of[r] = static_cast<long>(rows.size());
    rows.push_back(r);
  }
  // Per line, its (column, cell) pairs in column order.
  std::vector<std::vector<std::pair<uint32_t, const char*>>> cells(rows.size());
  for (size_t c = 0; c < ncol; ++c)
    for (const RawTable::ColumnCell& cell : table.column_cells(c))
      if (line_of[cell.row] >= 0) cells[static_cast<size_t>(line_of[cell.row])].emplace_back(c, cell.text);
  for (size_t l = 0; l < rows.size(); ++l) {
    const RawRow& row = table.row(rows[l]);
    out.put(num(static_cast<long>(l) + 1));
    out.put('\t');
    out.put(row.ARTNAME);
    // Rows of layer F carry the bare name; other layers append a blank and the user's layer code.
    if (row.STR != 'F') {
      out.put(' ');
      out.put(row.STR1);
    }
    // A tab before every column; the cells stand between them.
    size_t col = 0;
    for (const auto& [c, text] : cells[l]) {
      // Example with three columns and cells in columns 0 and 2: one tab, the cell, then two tabs,
      // so column 1 stays an empty field, then the cell; col ends at 3 and the closing put adds no
      // tab. A line without cells gets three tabs.
      out.put(c + 1 - col, '\t');
      out.put(trimmed_cell(text));
      col = c + 1;
    }
    out.put(ncol - col, '\t');
    out.end_line();
  }
  m.species = static_cast<long>(rows.size());
  m.text = out.take();
  return m;
}

void EXPMULVA5() {
  RawTable& table = raw_table();
  frame::RoutineScope routine("EXPMULVA5", __LINE__);
  frame::Settings& s = frame::settings();
  ui::set_color(s.FARB_N);
  ui::clear_screen();
  ui::BUTTON3(4, 1, 23, 78, 1);
  ui::write_at(6, 3, "Tabelle als ASCII-Text-Datei mit Tabulatoren getrennt");
  ui::write_at(7, 3, cp437::lit("für Import in MULVA5"));
  ui::write_at(18, 3, "Achtung: MULVA liest nur Dateien OHNE Extension!");
  ui::write_at(19, 3, "Ausgabedatei daher nur mit PUNKT enden lassen, ohne Extension.");
  std::string name = "MULVAIMP.";
  std::string path;
  if (!frame::OUTFILE(15, 3, name, path)) return;
  const ExportSources src = read_export_sources({.header_values = true, .lines = false});
  // This current order is kept for later screens too; mulva_text reads order 2 either way.
  table.set_current_order(RowOrder::kLayerConstancy);
  const MulvaText m = mulva_text(table, src);
  const std::string file = export_file_name(name, path);
  write_echoed(file, m.text);
  ui::con_newline();
  ui::con_write(rule('\xc4', 79));
  ui::con_newline();
  ui::con_write("Ausgabedatei      : " + text::trim(name) + "  (Mulva liest nur Dateien OHNE Extension!)");
  ui::con_newline();
  ui::con_write("Site Factor Fields: " + num_width(m.site_factors, 10));
  ui::con_newline();
  ui::con_write("Attribute Labels  : " + num_width(m.species, 10));
  ui::con_newline();
  ui::con_wait();
}

}  // namespace orvex::exports
