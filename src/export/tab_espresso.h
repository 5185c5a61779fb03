#pragma once
// TAB/ESPRESSO: a character table, one character per relevé, sorted by layer,
// constancy and name, with the species-line counts and running relevé
// numbers written vertically over the columns in three places each; and a
// names file resolving the short labels.
#include <optional>
#include <string>
#include <vector>

#include "export/export_sources.h"
#include "export/raw_table.h"

namespace orvex::exports {

// Three places is all the vertical header has: more relevés, or a relevé
// with more species lines, cannot be written without cutting numbers.
inline constexpr long kMaxTabNumber = 999;

// The eleven-character label of a row: code 1-4, ".", code 5-8 (herb layer
// F) or code 5-7 and the user's layer code, " !".
std::string tab_label(const RawRow& row);
// The label of the names file: the same ten characters and a blank.
std::string tab_name_label(const RawRow& row);

// The species-line count of each relevé column (DATENZAHL of the relevé
// named by the column), in column order.
std::vector<long> tab_line_counts(const RawTable& table, const ExportSources& src);

// Why the table cannot be written (the message box's lines), or nothing
// when it fits.
std::optional<std::vector<std::string>> tab_refusal(const RawTable& table, const std::vector<long>& line_counts);

// The table file: counts, the two fixed lines, seven header lines, one line
// per row with blank mark in order 2, the running relevé numbers.
std::string tab_table_text(const RawTable& table, const std::vector<long>& line_counts);

// The names file: every row, excluded ones too, in the plain order of the
// species codes (equal codes in creation order).
std::string tab_names_text(const RawTable& table);

// The export screen.
void EXPPEPPTAB();

}  // namespace orvex::exports
