#pragma once
// The two tidy tables for R and Python, which no screen has: comma-separated
// UTF-8 text with a header row, fields quoted where needed (RFC 4180: a
// field holding a comma, a double quote, CR or LF is enclosed in double
// quotes, quotes doubled), lines ending in CR LF, no end-of-file byte.
// Writers only: the values come in as code page 437 text.
#include <string>
#include <string_view>
#include <vector>

#include "export/export_sources.h"
#include "export/raw_table.h"

namespace orvex::cli {

// One field as RFC 4180 writes it (UTF-8 in, UTF-8 out).
std::string csv_field(std::string_view utf8);

// A line of fields given as code page 437 text, converted to UTF-8.
void csv_line(std::string& out, const std::vector<std::string>& cp437_fields);

// A species line of an included relevé with its line number (ALFDNR).
struct NumberedLine {
  exports::SpeciesLine line;
  long number = 0;
};

// long-csv: one row per species line of the included relevés (relevés in
// the order of the relevé table, lines in line-number order), leaving out
// lines whose raw-table row is excluded.  Columns: releve, species, code
// (the raw table's species code), layer (stored letter), user_layer,
// cover, sociability, vitality, line.
std::string long_csv(const exports::RawTable& table, const std::vector<std::string>& releve_codes,
                     const std::vector<std::vector<NumberedLine>>& lines, const exports::FileSetFacts& facts);

// header-csv: one row per included relevé: releve, title (LANGTITEL from
// its tenth character), n_lines (DATENZAHL), n_species (ARTENZAHL),
// sortord, then one column per header item with a value (every type but
// the caption rows "X"), named by its export code, or its field name when
// the code is blank.  `sortord` holds SORTORD as stored per relevé of
// `src.releves`.  `src` needs the header values.
std::string header_csv(const exports::ExportSources& src, const std::vector<std::string>& sortord,
                       const std::vector<std::string>& expcodes);

}  // namespace orvex::cli
