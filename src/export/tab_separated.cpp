/*
 * Builds the bytes of the two tab-separated exports. tab_separated_table writes a title line, then
 * an exclusion and time-stamp line, the relevé codes and one line per header item. It then writes
 * one line per included row in layer-constancy order, with its constancy columns. Its cells come
 * from row_major, which regroups the column-wise cells by row once, so each row is written in a
 * single pass. transposed_table instead looks up every cell by row and column. Both trim cells
 * through append_cell and write the empty-cell text for blank ones.
 */
#include "export/tab_separated.h"

#include <cmath>
#include <cstdio>

#include "platform/text.h"

namespace orvex::exports {

namespace {

constexpr const char* kCrLf = "\r\n";

// Two digits with a leading zero, so 7 gives "07"; values with more digits are printed in full.
std::string two(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// Every cell is preceded by a tab, so a line's first field comes from the caller. A cell of only
// blanks becomes the empty text, which may itself be empty.
void append_cell(std::string& out, std::string_view cell, const std::string& empty) {
  out += '\t';
  size_t b = 0, e = cell.size();
  while (b < e && cell[b] == ' ') ++b;
  while (e > b && cell[e - 1] == ' ') --e;
  if (b == e) {
    out += empty;
  } else {
    out.append(cell.data() + b, e - b);
  }
}

// The cells row by row: for each row its non-blank cells ascending by
// column, built from the columns' cells in one pass.
struct RowMajor {
  std::vector<uint32_t> start;  // per row, into cells; one more at the end
  struct Cell {
    uint32_t col;
    const char* text;
  };
  std::vector<Cell> cells;
};

// A counting sort. The first pass counts cells per row into start[row + 1], and the prefix sum
// then makes start[r] the first slot of row r and start.back() the total. Example: rows with 2, 0
// and 1 cells give start {0, 2, 2, 3}. The second pass fills each row's slots through next, and
// because columns are visited in ascending order, each row's cells end up ascending by column,
// which append_row_cells relies on.
RowMajor row_major(const RawTable& t) {
  RowMajor m;
  m.start.assign(t.row_count() + 1, 0);
  for (size_t col = 0; col < t.column_count(); ++col)
    for (const RawTable::ColumnCell& c : t.column_cells(col)) ++m.start[c.row + 1];
  for (size_t r = 1; r < m.start.size(); ++r) m.start[r] += m.start[r - 1];
  m.cells.resize(m.start.back());
  std::vector<uint32_t> next(m.start.begin(), m.start.end() - 1);
  for (size_t col = 0; col < t.column_count(); ++col)
    for (const RawTable::ColumnCell& c : t.column_cells(col))
      m.cells[next[c.row]++] = {static_cast<uint32_t>(col), c.text};
  return m;
}

// Appends the row's cells of every column, the empty-cell text where blank.
void append_row_cells(std::string& out, const RowMajor& m, uint32_t r, size_t columns, const std::string& empty) {
  // Walks the row's cells alongside the column index. A cell is used only when its column is the
  // current one, so columns with no listed cell get a tab and the empty text.
  uint32_t k = m.start[r];
  const uint32_t end = m.start[r + 1];
  for (size_t col = 0; col < columns; ++col) {
    if (k < end && m.cells[k].col == col) {
      append_cell(out, std::string_view(m.cells[k].text, RawTable::kCellWidth), empty);
      ++k;
    } else {
      out += '\t';
      out += empty;
    }
  }
}

}  // namespace

// Rounds half up through floor(0.5 + x). Example: 3 of 8 relevés is 37.5 %, giving 38. A relevé
// count of zero or less gives 0.
long constancy_percent(long stet, long releves) {
  if (releves <= 0) return 0;
  return static_cast<long>(std::floor(0.5 + 100.0 * static_cast<double>(stet) / static_cast<double>(releves)));
}

// Upper bounds are inclusive: 20 is I, 21 is II, and 81 or more is V.
const char* constancy_class(long k) {
  if (k <= 20) return "I";
  if (k <= 40) return "II";
  if (k <= 60) return "III";
  if (k <= 80) return "IV";
  return "V";
}

std::string tab_separated_table(RawTable& t, const TabTableOptions& o) {
  const std::string empty = text::trim_right(o.empty_cell);
  const size_t n = t.column_count();
  const ExportCounters& c = t.counters();
  std::string out;
  out += o.fileset_name + " " + text::trim_right(o.title) + kCrLf;
  const std::tm& w = o.when;
  out += std::to_string(c.ANZAUFE) + " Aufnahmen wurden exkludiert, erstellt am " +
         std::to_string(w.tm_year + 1900) + "." + two(w.tm_mon + 1) + "." + two(w.tm_mday) + " " +
         two(w.tm_hour) + ":" + two(w.tm_min) + ":" + two(w.tm_sec) + kCrLf;

  // Switches the table's current order, which rows_in_current_order below follows; the table stays
  // in that order afterwards.
  t.set_current_order(RowOrder::kLayerConstancy);
  std::string codes;
  for (size_t col = 0; col < n; ++col) codes += "\t" + t.column_code(col);
  // Seven tabs leave the seven descriptive fields empty, so the relevé codes line up with the
  // cells of the species lines.
  out += std::string(7, '\t') + codes + kCrLf;
  for (const TabHeaderLine& h : o.header) {
    out += text::trim(h.label) + std::string(7, '\t');
    for (size_t col = 0; col < n; ++col) {
      out += '\t';
      // A missing value writes an empty field, so a short value list still gives one field per
      // column.
      if (col < h.values.size()) out += text::trim(h.values[col]);
    }
    out += kCrLf;
  }
  out += kCrLf;
  out += std::string("Artname\tSchicht\tSchicht\tCode\tStetigkeit\tStet%\tStetKl\tReihenf.") + codes + kCrLf;

  // Species lines in order 2.
  const RowMajor cells = row_major(t);
  out.reserve(out.size() + static_cast<size_t>(c.ANZART) * (n * 3 + 64));
  for (uint32_t r : t.rows_in_current_order()) {
    const RawRow& row = t.row(r);
    if (row.excluded()) continue;
    // Constancy is taken against the ANZAUF counter, not against the column count n.
    const long k = constancy_percent(row.STET, c.ANZAUF);
    out += row.ARTNAME;
    out += '\t';
    out += row.STR;
    out += '\t';
    out += row.STR1;
    out += '\t';
    out += text::pad(row.SPCODE1, 8);
    out += '\t' + std::to_string(row.STET) + '\t' + std::to_string(k) + '\t' + constancy_class(k) + '\t' +
           std::to_string(row.TWINORD);
    append_row_cells(out, cells, r, n, empty);
    out += kCrLf;
  }
  return out;
}

// Excluded rows are left out of both the label line and the cells.
std::string transposed_table(const RawTable& t, const std::string& empty_cell) {
  // EXPTRANSPO's default of one blank trims to nothing, so blank cells then become empty fields.
  const std::string empty = text::trim_right(empty_cell);
  std::vector<uint32_t> rows;
  for (uint32_t r : t.rows_in_current_order())
    if (!t.row(r).excluded()) rows.push_back(r);
  std::string out = "ARTNAME";
  for (uint32_t r : rows) out += "\t" + t.species_label(r);
  out += kCrLf;
  for (size_t col = 0; col < t.column_count(); ++col) {
    out += t.column_code(col);
    for (uint32_t r : rows) append_cell(out, t.cell(r, col), empty);
    out += kCrLf;
  }
  out += '\x1a';
  return out;
}

}  // namespace orvex::exports
