/*
 * Builds the two CSV exports as strings. Each field goes from code page 437 to UTF-8, is quoted by
 * csv_field where needed, and is joined by commas, with CR LF ending each line. long_csv pairs
 * each relevé's n-th numbered line with the n-th raw-table entry of that relevé's column.
 * header_csv chooses once the header items that get a column and writes their values after five
 * fixed columns for each included relevé.
 */
#include "cli/tidy_csv.h"

#include "platform/cp437.h"
#include "platform/text.h"

namespace orvex::cli {

namespace {

constexpr const char* kCrLf = "\r\n";

// A blank layer letter becomes an empty field, not a space.
std::string str_of(char c) { return c == ' ' ? std::string() : std::string(1, c); }

}  // namespace

std::string csv_field(std::string_view utf8) {
  // Only fields that need it are quoted: a"b is written as "a""b", and plain text is copied
  // unchanged.
  if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(utf8);
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

void csv_line(std::string& out, const std::vector<std::string>& cp437_fields) {
  for (size_t i = 0; i < cp437_fields.size(); ++i) {
    if (i > 0) out += ',';
    out += csv_field(cp437::to_utf8(cp437_fields[i]));
  }
  out += kCrLf;
}

std::string long_csv(const exports::RawTable& table, const std::vector<std::string>& releve_codes,
                     const std::vector<std::vector<NumberedLine>>& lines, const exports::FileSetFacts& facts) {
  std::string out;
  out.reserve(table.entries_total() * 64 + 128);
  csv_line(out, {"releve", "species", "code", "layer", "user_layer", "cover", "sociability", "vitality", "line"});
  // The row of a line: by upper-cased name and stored layer, as the raw
  // table found it.
  std::string key;
  for (size_t i = 0; i < releve_codes.size(); ++i) {
    const std::string code = text::trim_right(releve_codes[i]);
    // A relevé code with no column in the raw table gives no entries, so its lines keep their own
    // codes and none of them is skipped.
    const long col = table.column_of(code);
    const std::span<const exports::RawEntry> entries =
        col >= 0 ? table.entries(static_cast<size_t>(col)) : std::span<const exports::RawEntry>{};
    for (size_t n = 0; n < lines[i].size(); ++n) {
      const exports::SpeciesLine& l = lines[i][n].line;
      // The raw table keeps the relevé's lines in the same order.
      const exports::RawRow* row = n < entries.size() ? &table.row(entries[n].row) : nullptr;
      if (row && row->excluded()) continue;
      // The code column prefers the raw table's SPCODE1 and falls back to the line's own code when
      // there is no row.
      csv_line(out, {code, l.name, row ? text::trim_right(row->SPCODE1) : text::trim_right(l.code), str_of(l.str),
                     str_of(facts.user_layer(l.str)), text::trim(l.deck), text::trim(l.soz), text::trim(l.vit),
                     std::to_string(lines[i][n].number)});
    }
  }
  return out;
}

std::string header_csv(const exports::ExportSources& src, const std::vector<std::string>& sortord,
                       const std::vector<std::string>& expcodes) {
  std::vector<size_t> items;
  std::vector<std::string> head = {"releve", "title", "n_lines", "n_species", "sortord"};
  for (size_t k = 0; k < src.header_fields.size(); ++k) {
    const exports::HeaderField& h = src.header_fields[k];
    // Caption items (type X or x) and unnamed items get no column. `items` keeps the indices of
    // the rest, so each relevé's values line up with the header.
    if (h.type == 'X' || h.type == 'x' || h.name.empty()) continue;
    items.push_back(k);
    // A header item with no export code, or a blank one, is headed by its field name.
    const std::string code = k < expcodes.size() ? text::trim(expcodes[k]) : std::string();
    head.push_back(code.empty() ? h.name : code);
  }
  std::string out;
  csv_line(out, head);
  for (size_t i = 0; i < src.releves.size(); ++i) {
    const exports::ReleveRecord& r = src.releves[i];
    if (r.excluded) continue;
    // LANGTITEL's first nine characters are skipped; a title of nine characters or fewer gives an
    // empty field.
    std::vector<std::string> f = {text::trim_right(r.code),
                                  r.langtitel.size() > 9 ? text::trim(r.langtitel.substr(9)) : std::string(),
                                  text::trim(r.datenzahl), text::trim(r.artenzahl),
                                  i < sortord.size() ? text::trim(sortord[i]) : std::string()};
    for (size_t k : items) f.push_back(k < r.header_values.size() ? text::trim(r.header_values[k]) : std::string());
    csv_line(out, f);
  }
  return out;
}

}  // namespace orvex::cli
