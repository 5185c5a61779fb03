/*
 * Builds the three SYN-TAX 5.0 export files from the raw table and drives their export screen.
 * EXPSYNTAX reads the ten transformation digits and the three file names in one form, then calls
 * syntax_files. syntax_files walks the rows in alphabetical order and gives each non-excluded row
 * a line. It fills a dense table of two-character cells through SYNTKONV and cuts the joined
 * species labels and padded relevé codes into 80-character lines through label_lines. Each file is
 * then checked, written and echoed in turn, and the species and relevé counts are shown.
 */
#include "export/syntax.h"

#include <vector>

#include "export/export_menu.h"
#include "export/text_export.h"
#include "frame/error_screens.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/drives.h"
#include "platform/text.h"
#include "store/errors.h"
#include "ui/console.h"
#include "ui/form_input.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/screen_services.h"

namespace orvex::exports {

// Trims blanks at both ends, then tests the prefixes in kPrefix order. That order matters because
// "2" would also match "2m", "2a" and "2b", so the longer codes come first. Example: "  2a " trims
// to "2a", fails 5, 4, 3 and 2m, matches 2a, and yields a blank plus digits.digit[D_2A], by
// default " 5".
std::string SYNTKONV(std::string_view cell, const SyntaxDigits& digits) {
  while (!cell.empty() && cell.front() == ' ') cell.remove_prefix(1);
  while (!cell.empty() && cell.back() == ' ') cell.remove_suffix(1);
  // Position 0 stays a blank and only position 1 is replaced, so a cell with no matching prefix,
  // such as "x", keeps the digit 0.
  std::string out = " 0";
  if (cell.empty()) return out;
  for (size_t i = 0; i < SyntaxDigits::kCount; ++i) {
    if (cell.starts_with(SyntaxDigits::kPrefix[i])) {
      out[1] = digits.digit[i];
      break;
    }
  }
  return out;
}

// Appends at most 80 characters per line, each followed by CR LF, and the last line takes the
// remainder. Example: 170 characters give lines of 80, 80 and 10; an empty input appends nothing.
void label_lines(std::string& out, const std::string& joined) {
  constexpr size_t kLine = 80;
  for (size_t pos = 0; pos < joined.size(); pos += kLine) {
    out.append(joined, pos, kLine);
    out += "\r\n";
  }
}

SyntaxFiles syntax_files(const RawTable& table, const SyntaxDigits& digits) {
  SyntaxFiles files;
  const std::vector<uint32_t>& order = table.order(RowOrder::kAlphabetical);
  const size_t ncol = table.column_count();

  // Table lines: every line starts as " 0" per relevé; the non-blank cells of
  // each column are then put in their line.  The dense table is written
  // once, without looking up a cell per line and column.
  std::vector<long> line_of(table.row_count(), -1);
  std::string labels;
  long lines = 0;
  // line_of maps a row index to its output line, and to -1 for excluded rows, so the column pass
  // below can skip them. Lines are numbered in alphabetical order.
  for (uint32_t r : order) {
    if (table.row(r).excluded()) continue;
    line_of[r] = lines++;
    // Labels are joined without a separator, and label_lines cuts the joined text every 80
    // characters whatever the label boundaries.
    labels += table.species_label(r);
  }
  files.species = lines;
  // Each relevé column takes two characters, a blank and a digit. Example: 3 columns give width 8,
  // so each line starts as " 0 0 0" followed by CR LF.
  const size_t width = 2 * ncol + 2;  // cells and CR LF
  std::string& t = files.table;
  t.assign(width * static_cast<size_t>(lines), ' ');
  for (long l = 0; l < lines; ++l) {
    char* p = t.data() + static_cast<size_t>(l) * width;
    for (size_t c = 0; c < ncol; ++c) p[2 * c + 1] = '0';
    p[width - 2] = '\r';
    p[width - 1] = '\n';
  }
  // Only the cells each column lists are visited. Cells of excluded rows are dropped through
  // line_of, and every other position keeps its " 0".
  for (size_t c = 0; c < ncol; ++c) {
    for (const RawTable::ColumnCell& cell : table.column_cells(c)) {
      const long l = line_of[cell.row];
      if (l < 0) continue;
      // SYNTKONV always returns two characters, so v[0] and v[1] are in range.
      const std::string v = SYNTKONV(std::string_view(cell.text, RawTable::kCellWidth), digits);
      char* p = t.data() + static_cast<size_t>(l) * width + 2 * c;
      p[0] = v[0];
      p[1] = v[1];
    }
  }

  label_lines(files.row_labels, labels);
  std::string codes;
  codes.reserve(ncol * 8);
  // Each relevé code is padded to eight characters, so the joined codes split into ten per
  // 80-character line.
  for (size_t c = 0; c < ncol; ++c) codes += text::pad(table.column_code(c), 8);
  label_lines(files.column_labels, codes);
  // The relevé count is the column count: every column is written as a relevé.
  files.releves = static_cast<long>(ncol);
  return files;
}

void EXPSYNTAX() {
  frame::RoutineScope routine("EXPSYNTAX", __LINE__);
  RawTable& table = raw_table();
  using namespace ui;
  frame::Settings& s = frame::settings();
  SyntaxDigits digits;
  std::string table_name = "TABELLE1.SYN";
  std::string rows_name = "TABELLE1.LBZ";
  std::string cols_name = "TABELLE1.LBS";

  set_color(s.FARB_N);
  clear_screen();
  write_at(2, 2, "ORVEX5 -> SYN-TAX 5.0");
  const std::string arrow(1, '\x1a');
  // The fields in screen order: r, +, 1, 2, 2m, 2a, 2b, 3, 4, 5.
  struct Item {
    const char* code;
    SyntaxDigits::Index index;
  };
  // items is in screen order, while SyntaxDigits::Index is in test order. values[i] follows items,
  // and items[i].index maps each value back to its digit, so reordering one array without the
  // other swaps digits.
  const Item items[] = {{"r", SyntaxDigits::D_R},   {"+", SyntaxDigits::D_KREUZ}, {"1", SyntaxDigits::D_1},
                        {"2", SyntaxDigits::D_2},   {"2m", SyntaxDigits::D_2M},   {"2a", SyntaxDigits::D_2A},
                        {"2b", SyntaxDigits::D_2B}, {"3", SyntaxDigits::D_3},     {"4", SyntaxDigits::D_4},
                        {"5", SyntaxDigits::D_5}};
  std::vector<std::string> values;
  values.reserve(SyntaxDigits::kCount);
  for (const Item& it : items) values.emplace_back(1, digits.digit[it.index]);

  Form form;
  for (size_t i = 0; i < SyntaxDigits::kCount; ++i) {
    // The first digit field carries the heading at row 8. The others label their code at rows 9 to
    // 17, column 17.
    if (i == 0) {
      write_at(8, 1, "Transformation: r " + arrow);
    } else {
      write_at(static_cast<int>(8 + i), 17, text::pad(items[i].code, 2) + arrow);
    }
    form.add_after(values[i], "9");
  }
  write_at(19, 2, "Pfad: " + std::string(1, platform::current_drive()) + ":" + platform::dir_name());
  write_at(20, 2, "SYN-TAX 5.0 Tabelle:");
  form.add_after(table_name);
  write_at(21, 2, "Label-Datei Zeilen :");
  form.add_after(rows_name);
  write_at(22, 2, "Label-Datei Spalten:");
  form.add_after(cols_name);
  // Queues one Enter key per digit field ahead of the form read.
  keyboard().stuff(std::vector<int>(SyntaxDigits::kCount, key::kEnter));
  form.read();
  // Esc leaves before any file is written and before the digits or the table order are changed.
  if (keyboard().last_key() == key::kEsc) return;
  // An emptied field becomes a blank digit, so cells matching that code are written as two blanks.
  for (size_t i = 0; i < SyntaxDigits::kCount; ++i)
    digits.digit[items[i].index] = values[i].empty() ? ' ' : values[i][0];

  clear_screen();
  set_cursor(0, 0);
  table.set_current_order(RowOrder::kAlphabetical);
  const SyntaxFiles files = syntax_files(table, digits);
  const std::string names[3] = {text::trim(table_name), text::trim(rows_name), text::trim(cols_name)};
  const std::string* contents[3] = {&files.table, &files.row_labels, &files.column_labels};
  // Files are checked and written one at a time, so an invalid second or third name throws after
  // the earlier files are already written.
  for (int i = 0; i < 3; ++i) {
    // A name DOS would not create goes to the error screen, as a failed
    // creation does.
    if (!platform::valid_dos_file_name(names[i]))
      throw store::OpenError("CREATE", names[i], platform::kDosPathNotFound);
    write_text_export(names[i], *contents[i]);
    echo_text(*contents[i]);
  }
  con_newline();
  con_write(rule('\xc4', 79));
  con_newline();
  con_write("Ausgabedateien    : " + names[0] + ", " + names[1] + ", " + names[2]);
  con_newline();
  con_write("Zahl der Arten    : " + num_width(files.species, 10));
  con_newline();
  con_write("Zahl der Aufnahmen: " + num_width(files.releves, 10));
  con_newline();
  con_wait();
}

}  // namespace orvex::exports
