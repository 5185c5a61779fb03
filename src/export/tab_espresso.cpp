/*
 * Writes the TAB/ESPRESSO export: a character table with a vertical header, and a names file.
 * EXPPEPPTAB reads the export sources, takes each column's species-line count from
 * tab_line_counts, and stops with a message box if tab_refusal finds a number too wide for three
 * places. It then asks for the table file name, switches the table to layer-constancy order and
 * writes tab_table_text. Next it asks for the names file, which tab_names_text writes in code
 * order. tab_label and tab_name_label share short_label, so both files show the same ten-character
 * labels.
 */
#include "export/tab_espresso.h"

#include <algorithm>
#include <numeric>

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
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/screen_services.h"

namespace orvex::exports {

namespace {

// A number without leading blanks, padded with blanks to three places.
std::string three(long v) { return text::pad(std::to_string(v), 3); }

// Pads the code to kCodeWidth before cutting it. Example: code "ABCDEFGH" with layer 'F' gives
// "ABCD.EFGH"; any other layer gives "ABCD.EFG" followed by STR1.
std::string short_label(const RawRow& row) {
  const std::string code = text::pad(row.SPCODE1, RawTable::kCodeWidth);
  std::string out = code.substr(0, 4) + ".";
  if (row.STR == 'F') out += code.substr(4, 4);
  else out += code.substr(4, 3) + row.STR1;
  return out;
}

}  // namespace

std::string tab_label(const RawRow& row) { return short_label(row) + " !"; }
std::string tab_name_label(const RawRow& row) { return short_label(row) + " "; }

// Counts default to 0, and excluded relevés and relevés whose code has no column are skipped. A
// later relevé mapping to the same column overwrites the earlier count, and atol gives 0 for text
// that does not start with a number.
std::vector<long> tab_line_counts(const RawTable& table, const ExportSources& src) {
  std::vector<long> counts(table.column_count(), 0);
  for (const ReleveRecord& r : src.releves) {
    if (r.excluded) continue;
    const long col = table.column_of(r.code);
    if (col >= 0) counts[static_cast<size_t>(col)] = std::atol(number_field_text(r.datenzahl).c_str());
  }
  return counts;
}

// Checks the column count first, then each count in column order, and reports only the first
// problem found. Negative counts are refused as well.
std::optional<std::vector<std::string>> tab_refusal(const RawTable& table, const std::vector<long>& line_counts) {
  const long n = static_cast<long>(table.column_count());
  if (n > kMaxTabNumber)
    return std::vector<std::string>{cp437::lit("TAB/ESPRESSO faßt höchstens 999 Aufnahmen,"),
                                    "ausgew" + cp437::lit("ählt sind ") + num(n) + ".",
                                    "Es wurde nichts geschrieben."};
  for (size_t c = 0; c < line_counts.size(); ++c)
    if (line_counts[c] > kMaxTabNumber || line_counts[c] < 0)
      return std::vector<std::string>{"Aufnahme " + table.column_code(c) + " hat " + num(line_counts[c]) +
                                          " Datenzeilen,",
                                      cp437::lit("TAB/ESPRESSO faßt höchstens 999."),
                                      "Es wurde nichts geschrieben."};
  return std::nullopt;
}

std::string tab_table_text(const RawTable& table, const std::vector<long>& line_counts) {
  const ExportCounters& c = table.counters();
  const size_t ncol = table.column_count();
  TextOut out;
  out.line(num(c.ANZART + 7));
  out.line(num(static_cast<long>(ncol)));
  out.line("1,0");
  out.line("0,1,0");

  // Each header line starts with 11 characters, matching the 11-character row labels, so the
  // column with index col sits at offset 11 + col in every line.
  std::string h[7] = {"Datenzahl !", "!         !", "!         !", "!         !",
                      "Aufnahme- !", "Nummer    !", "__________!"};
  for (std::string& line : h) line.reserve(11 + ncol);
  for (size_t col = 0; col < ncol; ++col) {
    // Columns beyond line_counts show a count of 0.
    const std::string dz = three(col < line_counts.size() ? line_counts[col] : 0);
    const std::string nr = three(static_cast<long>(col) + 1);
    h[0] += dz[0];
    h[1] += dz[1];
    h[2] += dz[2];
    h[3] += ' ';
    h[4] += nr[0];
    h[5] += nr[1];
    h[6] += nr[2] == ' ' ? '_' : nr[2];
  }
  for (const std::string& line : h) out.line(line);

  // The rows: each line starts as "." per relevé; the non-blank cells of each
  // column are then put in their line.
  std::vector<long> line_of(table.row_count(), -1);
  // line_of gives each non-excluded row its line in layer-constancy order, and row_of_line inverts
  // it so each line can find the label of its row.
  long lines = 0;
  for (uint32_t r : table.order(RowOrder::kLayerConstancy))
    if (!table.row(r).excluded()) line_of[r] = lines++;
  std::vector<uint32_t> row_of_line(static_cast<size_t>(lines));
  for (size_t r = 0; r < line_of.size(); ++r)
    if (line_of[r] >= 0) row_of_line[static_cast<size_t>(line_of[r])] = static_cast<uint32_t>(r);
  // Each line holds 11 label characters, one character per relevé, and CR LF.
  const size_t width = 11 + ncol + 2;
  // The body starts filled with '.', so every cell without an entry shows '.'. The labels then
  // overwrite the first 11 characters of each line.
  std::string body(width * static_cast<size_t>(lines), '.');
  for (long l = 0; l < lines; ++l) {
    char* p = body.data() + static_cast<size_t>(l) * width;
    const std::string label = tab_label(table.row(row_of_line[static_cast<size_t>(l)]));
    std::copy(label.begin(), label.end(), p);
    p[width - 2] = '\r';
    p[width - 1] = '\n';
  }
  for (size_t col = 0; col < ncol; ++col) {
    for (const RawTable::ColumnCell& cell : table.column_cells(col)) {
      const long l = line_of[cell.row];
      if (l < 0) continue;
      const char* t = cell.text;
      // Only cells with some non-blank character are written, and then with their first character
      // t[0].
      const char* first = std::find_if(t, t + RawTable::kCellWidth, [](char ch) { return ch != ' '; });
      if (first == t + RawTable::kCellWidth) continue;
      body[static_cast<size_t>(l) * width + 11 + col] = t[0];
    }
  }
  out.put(body);
  // The running relevé numbers end the file, one per line.
  for (size_t n = 1; n <= ncol; ++n) out.line(num(static_cast<long>(n)));
  return out.take();
}

// Sorts row indices by padded code with stable_sort, so rows with equal codes keep their index
// order. Excluded rows are included.
std::string tab_names_text(const RawTable& table) {
  std::vector<uint32_t> order(table.row_count());
  std::iota(order.begin(), order.end(), 0u);
  std::vector<std::string> codes(table.row_count());
  for (size_t r = 0; r < codes.size(); ++r) codes[r] = text::pad(table.row(r).SPCODE1, RawTable::kCodeWidth);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return codes[a] < codes[b]; });
  TextOut out;
  for (uint32_t r : order) {
    const RawRow& row = table.row(r);
    out.line(tab_name_label(row) + text::pad(row.ARTNAME, 30));
  }
  return out.take();
}

void EXPPEPPTAB() {
  RawTable& table = raw_table();
  frame::RoutineScope routine("EXPPEPPTAB", __LINE__);
  const ExportSources src = read_export_sources({});
  const std::vector<long> counts = tab_line_counts(table, src);
  // The refusal is checked before any screen or prompt, so nothing is written when a number is too
  // wide.
  if (auto refusal = tab_refusal(table, counts)) {
    message_box(*refusal);
    return;
  }
  ui::set_color(frame::settings().FARB_N);
  ui::BUTTON3(4, 1, 23, 78, 1);
  ui::write_at(5, 10, "Export in Format von:");
  ui::write_at(6, 10, "  - TAB");
  ui::write_at(7, 10, "  - ESPRESSO");
  ui::write_at(8, 3, "(Sortiert nach Schicht, Stetigkeit, Alphabet)");
  std::string name = "TABELLE1.TAB";
  std::string path;
  if (!frame::OUTFILE(15, 3, name, path)) return;

  table.set_current_order(RowOrder::kLayerConstancy);
  write_echoed(export_file_name(name, path), tab_table_text(table, counts));

  for (int i = 0; i < 3; ++i) ui::con_newline();
  ui::write_at(20, 3, cp437::lit("Namendatei für Drucken mit vollem Namen:"));
  ui::write_at(24, 3, "Abbrechen mit Esc");
  std::string names = "TABNAMEN.TXT";
  std::string names_path;
  // Esc here leaves the table in layer-constancy order; only writing the names file restores
  // alphabetical order.
  if (!frame::OUTFILE(22, 3, names, names_path)) return;
  write_echoed(export_file_name(names, names_path), tab_names_text(table));
  table.set_current_order(RowOrder::kAlphabetical);
}

}  // namespace orvex::exports
