// Delimited-text reader of the matrix import: any bytes give rows of code
// page 437 cells without a crash or a hang; the matrix columns, codes and
// checks over them, and the work table made for them, hold their limits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/csv_reader.h"
#include "import/import_codes.h"
#include "import/matrix.h"

using namespace orvex::import;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const CsvText t = read_csv(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& row : t.rows)
    for (const std::string& cell : row)
      for (char c : cell)
        if (c == '\r' || c == '\n') __builtin_trap();
  if (t.rows.empty()) return 0;
  const std::vector<orvex::store::FieldSpec> fields = csv_work_fields(t);
  if (fields.size() > 2 + static_cast<std::size_t>(kMaxMatrixColumns)) __builtin_trap();
  for (const auto& f : fields)
    if (f.width < 1 || f.width > 254) __builtin_trap();
  std::vector<std::string> names;
  for (const auto& f : fields) names.push_back(f.name);
  std::vector<std::string> header = t.rows.front();
  header.resize(names.size());
  std::vector<std::string> codes;
  for (int i : matrix_columns(names, header)) codes.push_back(matrix_code(header[static_cast<std::size_t>(i)]));
  for (const std::string& c : codes)
    if (c.size() > 8) __builtin_trap();
  check_matrix_codes(codes, ExistingCodes({"A1", "A12"}));
  return 0;
}
