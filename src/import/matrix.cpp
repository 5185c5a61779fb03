/*
 * Derives the parts of a species-by-relevé matrix from values already read: the run of A-numbered
 * relevé columns that carry a header value, whether a cell holds a cover value, the first species
 * row with an unusable layer, and the present cells of one column as lines. The lines point at
 * rows inside the Matrix, so it must outlive them.
 */
#include "import/matrix.h"

#include "platform/cp437.h"

namespace orvex::import {

namespace {

std::string_view trim(std::string_view v) {
  const std::size_t b = v.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  // For "  F  " b is 2 and the last non-blank is also at 2, so the length is 1 and the result is
  // "F"; a value of only blanks gives an empty view.
  return v.substr(b, v.find_last_not_of(' ') - b + 1);
}

}  // namespace

std::vector<int> matrix_columns(const std::vector<std::string>& field_names,
                                const std::vector<std::string>& header_values) {
  std::vector<int> out;
  for (int n = 1; n <= kMaxMatrixColumns; ++n) {
    const std::string want = "A" + std::to_string(n);
    int index = -1;
    for (std::size_t i = 0; i < field_names.size(); ++i) {
      if (cp437::iequals(field_names[i], want)) {
        index = static_cast<int>(i);
        break;
      }
    }
    if (index < 0) break;
    const std::size_t i = static_cast<std::size_t>(index);
    if (i >= header_values.size() || trim(header_values[i]).empty()) break;
    out.push_back(index);
  }
  return out;
}

bool cell_absent(std::string_view cell) {
  const std::string_view t = trim(cell);
  return t.empty() || t.front() == '.';
}

const MatrixRow* first_bad_layer(const std::vector<MatrixRow>& rows) {
  for (const MatrixRow& r : rows) {
    // Leading blanks count as part of the code: only trailing ones go.
    std::string_view l = r.layer;
    while (!l.empty() && l.back() == ' ') l.remove_suffix(1);
    if (l.empty()) continue;
    if (l.size() == 1 && l[0] >= 'A' && l[0] <= 'J') continue;
    return &r;
  }
  return nullptr;
}

std::vector<MatrixLine> matrix_lines(const Matrix& m, std::size_t column) {
  std::vector<MatrixLine> out;
  for (const MatrixRow& r : m.rows) {
    if (column >= r.cells.size() || cell_absent(r.cells[column])) continue;
    out.push_back({&r, std::string(trim(r.cells[column]))});
  }
  return out;
}

}  // namespace orvex::import
