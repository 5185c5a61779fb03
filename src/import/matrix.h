#pragma once
// A species-by-relevé matrix as the dBase and CSV imports read it: the
// relevé columns A1, A2, ... with their codes, the layer check of the
// species rows, and the species lines each column gives.  Filled from the
// matrix table by the screens; everything here works on the values.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/csv_reader.h"
#include "store/dbf_table.h"

namespace orvex::import {

// At most this many relevé columns (A1 .. A255).
inline constexpr int kMaxMatrixColumns = 255;

struct MatrixRow {
  uint32_t recno = 0;               // record number in the matrix table
  std::string name;                 // ARTNAME as stored
  std::string layer;                // STR as stored
  std::vector<std::string> cells;   // one per relevé column, as stored
};

struct Matrix {
  // Field index in the table of each relevé column, and its code.
  std::vector<int> column_fields;
  std::vector<std::string> codes;
  std::vector<MatrixRow> rows;  // the records from the second visible one on
};

// The relevé columns: A1, A2, ... by name (case-insensitive, as
// `field_names` spells them); they end before the first A-field that does
// not exist, at the first empty header value, or after A255.  Returns the
// field index of each column; `header_values` holds the header row's value
// of every field of the table.
std::vector<int> matrix_columns(const std::vector<std::string>& field_names,
                                const std::vector<std::string>& header_values);

// A cell means "species absent" when its value without surrounding blanks is
// empty or begins with ".".
bool cell_absent(std::string_view cell);

// The first row whose layer, without trailing blanks, is neither empty nor
// one of the letters A-J; nullptr when every row passes.
const MatrixRow* first_bad_layer(const std::vector<MatrixRow>& rows);

// A species line of a new relevé.
struct MatrixLine {
  const MatrixRow* row = nullptr;
  std::string cover;  // the cell without surrounding blanks
};
// The lines of relevé column `column` (0-based), in row order.
std::vector<MatrixLine> matrix_lines(const Matrix& m, std::size_t column);

// The work table of the delimited-text import made for a text that has
// none: ARTNAME (50), STR and one A-field per relevé column (at most 255),
// each as wide as the longest value of its column (STR at least 1, the
// A-fields at least the 4 of a cover value).
std::vector<store::FieldSpec> csv_work_fields(const CsvText& csv);

}  // namespace orvex::import
