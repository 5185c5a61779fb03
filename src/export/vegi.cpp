/*
 * Exports the included species data for VEGI, with 8-character species codes. Each layer letter
 * maps to a digit through VegiDigits, and the digit replaces the eighth character of the species
 * code except in layer F. EXPVEGI shows the layer-to-digit form with the title, gets the data file
 * name through OUTFILE, and writes the data text. Each relevé's code is followed by its exported
 * species code and cover lines and ended by "/". It then proposes a names file with the extension
 * NAM and writes the alphabetical list of codes and names there.
 */
#include "export/vegi.h"

#include <unordered_map>

#include "export/export_menu.h"
#include "export/format_screens.h"
#include "frame/output_file.h"
#include "export/text_export.h"
#include "frame/error_screens.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/text.h"
#include "ui/console.h"
#include "ui/form_input.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/screen_services.h"

namespace orvex::exports {

char default_vegi_digit(char letter) {
  if (letter == 'G') return '9';
  if (letter == 'J') return '*';
  if (letter >= 'A' && letter <= 'I') return static_cast<char>('1' + (letter - 'A'));
  return '*';
}

VegiDigits::VegiDigits() {
  for (int i = 0; i < 10; ++i) digit[static_cast<size_t>(i)] = default_vegi_digit(static_cast<char>('A' + i));
}

char VegiDigits::of(char letter) const {
  // Letters outside A to J are not stored and always get their default, '*'; set ignores them too.
  if (letter >= 'A' && letter <= 'J') return digit[static_cast<size_t>(letter - 'A')];
  return default_vegi_digit(letter);
}

void VegiDigits::set(char letter, char d) {
  if (letter >= 'A' && letter <= 'J') digit[static_cast<size_t>(letter - 'A')] = d;
}

std::vector<std::pair<char, char>> vegi_layers(const FileSetFacts& facts) {
  std::vector<std::pair<char, char>> out;
  for (size_t i = 0; i < facts.strskala.size(); ++i) {
    const char letter = facts.strskala[i];
    if (letter == ' ') continue;
    // Pairs each non-blank layer letter with the user's letter at the same index, or a blank when
    // strdiskrli is shorter.
    out.emplace_back(letter, i < facts.strdiskrli.size() ? facts.strdiskrli[i] : ' ');
  }
  return out;
}

std::string vegi_code(std::string_view spcode, char str, const VegiDigits& digits) {
  std::string code = text::pad(spcode, 8);
  // With default digits, "ABIEALBA" in layer B becomes "ABIEALB2"; in layer F it stays "ABIEALBA".
  if (str != 'F') code[7] = digits.of(str);
  return cp437::upper(code);
}

std::string vegi_cover(std::string_view deck) {
  // Only the start is tested, so any deck beginning with "r" gives "-" and "2a" gives "a";
  // anything else loses only its trailing blanks.
  if (deck.starts_with("r")) return "-";
  if (deck.starts_with("2a")) return "a";
  if (deck.starts_with("2b")) return "b";
  if (deck.starts_with("2m")) return "m";
  return text::trim_right(deck);
}

std::string vegi_data_text(const RawTable& table, const ExportSources& src, const std::string& title,
                           const VegiDigits& digits) {
  // Whether the row of a name and layer is exported.
  std::unordered_map<std::string, bool> exported;
  exported.reserve(table.row_count());
  // Keyed by the upper-case name plus the layer; emplace keeps the first row, so for duplicate
  // keys the first row's excluded flag decides.
  for (const RawRow& row : table.rows()) exported.emplace(cp437::upper(row.ARTNAME) + row.STR, !row.excluded());

  TextOut out;
  out.line(title);
  out.line("8");
  out.line("1");
  out.line("1");
  out.line("1");
  std::string key;
  for (const ReleveRecord& r : src.releves) {
    if (r.excluded) continue;
    out.line(r.code);
    for (const SpeciesLine& l : r.lines) {
      // The line's name is cut to the table's name width, right-trimmed and upper-cased, so it
      // builds the same key as the rows above.
      key = cp437::upper(text::trim_right(std::string_view(l.name).substr(0, RawTable::kNameWidth)));
      key += l.str;
      auto it = exported.find(key);
      // Lines with no matching row, or whose row is excluded, are left out of the relevé's block.
      if (it == exported.end() || !it->second) continue;
      out.put(vegi_code(l.code, l.str, digits));
      // Code and cover are written with no separator between them.
      out.line(vegi_cover(l.deck));
    }
    out.line("/");
  }
  return out.take();
}

std::string vegi_names_text(const RawTable& table, const VegiDigits& digits) {
  TextOut out;
  for (uint32_t r : table.order(RowOrder::kAlphabetical)) {
    const RawRow& row = table.row(r);
    // Excluded rows are skipped; rows repeating a name in other layers each get a line.
    if (row.excluded()) continue;
    out.put(vegi_code(row.SPCODE1, row.STR, digits));
    out.put(' ');
    out.put(row.ARTNAME);
    if (row.STR != 'F') {
      out.put(' ');
      out.put(row.STR1);
    }
    out.end_line();
  }
  return out.take();
}

std::string vegi_names_proposal(const std::string& data_name) {
  const std::string name = text::trim(data_name);
  const size_t dot = name.rfind('.');
  // "AUFNLIST.ORI" becomes "AUFNLIST.NAM"; a name with no dot gives just "NAM".
  if (dot == std::string::npos) return "NAM";
  return name.substr(0, dot + 1) + "NAM";
}

void EXPVEGI() {
  RawTable& table = raw_table();
  frame::RoutineScope routine("EXPVEGI", __LINE__);
  using namespace ui;
  frame::Settings& s = frame::settings();
  // The species lines are needed for the data text; header values are not.
  const ExportSources src = read_export_sources({.header_values = false, .lines = true});
  VegiDigits digits;

  set_color(s.FARB_N);
  clear_screen();
  write_at(2, 3, "ORVEX5 -> VEGI  (8-stellig)");
  write_at(5, 10, "Konversion der Schichtcodes:");
  const auto layers = vegi_layers(src.facts);
  std::vector<std::string> values;
  // The reserve keeps values from reallocating as elements are added, so each element passed to
  // the form keeps its address.
  values.reserve(layers.size());
  Form form;
  for (size_t i = 0; i < layers.size(); ++i) {
    const auto [letter, user] = layers[i];
    const int row = 5 + static_cast<int>(i) + 1;
    const size_t li = static_cast<size_t>(letter - 'A');
    const std::string layer_name = letter >= 'A' && letter <= 'J' ? s.SCHIBEZ[li] : std::string(1, letter);
    write_at(row, 10, std::string(1, user) + " --> " + layer_name);
    values.emplace_back(1, digits.of(letter));
    form.add(row, 16, values.back(), "X");
  }
  std::string title = src.facts.title;
  write_at(19, 6, "Titel:");
  form.add_after(title);
  std::string name = "AUFNLIST.ORI";
  std::string path;
  // Queues one Enter for each layer field plus two more before OUTFILE runs.
  keyboard().stuff(std::vector<int>(layers.size() + 2, key::kEnter));
  if (!frame::OUTFILE(21, 3, name, path, form)) return;
  for (size_t i = 0; i < layers.size(); ++i)
    digits.set(layers[i].first, values[i].empty() ? ' ' : values[i][0]);

  table.set_current_order(RowOrder::kAlphabetical);
  const std::string data_file = export_file_name(name, path);
  write_echoed(data_file, vegi_data_text(table, src, title, digits));
  con_write(rule('\xc4', 79));
  con_newline();
  con_write("Ausgabedatei:  " + text_export_name(text::trim(name)));
  con_newline();
  con_write(rule('\xc4', 79));
  con_newline();
  con_newline();
  con_newline();

  std::string names = vegi_names_proposal(name);
  // Padded to at least 12 characters, so "NAM" gets nine trailing blanks.
  names = text::pad(names, std::max(names.size(), size_t{12}));
  std::string names_path = path;
  keyboard().stuff(std::vector<int>(1, key::kEnter));
  // Returning here skips only the names file; the data file is already written.
  if (!frame::OUTFILE(21, 3, names, names_path)) return;
  write_echoed(export_file_name(names, names_path), vegi_names_text(table, digits));
  con_newline();
  con_write(rule('\xc4', 79));
  con_newline();
  con_write("Ausgabedatei:  " + text_export_name(text::trim(names)));
  con_newline();
  con_write(rule('\xc4', 79));
  con_wait();
}

}  // namespace orvex::exports
