#pragma once
// The relevé codes an import gives its new relevés and the checks made
// before anything is written: a code the file set already has, two new
// relevés with one code, and codes that break the character rules (first
// character A-Z, the others A-Z, 0-9 or "_"), which no dialog could reach and
// no export label could carry.  Relevé codes are unique regardless of case,
// so every comparison here upper-cases.
#include <string>
#include <string_view>
#include <vector>

namespace orvex::import {

// The codes of a file set, for the checks.
class ExistingCodes {
 public:
  // Codes as stored in ORIG_AUFNR (trailing blanks are dropped).
  explicit ExistingCodes(const std::vector<std::string>& codes);
  // The code exists (regardless of case).
  bool has(std::string_view code) const;
  // Some code begins with `prefix` (regardless of case): a matrix column
  // headed 1 (code A1) meets an existing A12.
  bool has_prefix(std::string_view prefix) const;

 private:
  std::vector<std::string> sorted_;  // upper-cased, trailing blanks dropped
};

// The character rules without the fixed width: one to eight characters,
// the first A-Z, the others A-Z, 0-9 or "_".
bool code_characters_ok(std::string_view code);

// ---------------------------------------------------------------- matrices

// The code of a matrix column: "A" and its header value without the blanks
// around it, cut to eight characters ("12" -> "A12").
std::string matrix_code(std::string_view header_value);

// What is wrong with one column's code; kNone when it may be imported.
enum class CodeFault { kNone, kExists, kTwice, kCharacters };

struct ColumnCheck {
  std::string code;
  CodeFault fault = CodeFault::kNone;
  int other_column = 0;  // kTwice: the earlier column with the same code
};

// The checks of the matrix import for the codes of columns 1..n in order:
// an existing code beginning with the column's code, then a column with the
// same code earlier in the matrix, then the characters.
std::vector<ColumnCheck> check_matrix_codes(const std::vector<std::string>& codes,
                                            const ExistingCodes& existing);

// ---------------------------------------------------------------- predecessor

// The code of a predecessor relevé: the project code (four characters, as
// confirmed) and the number written without leading blanks, its last four
// characters padded on the left with "_" ("ABCD", 7 -> "ABCD___7").
std::string predecessor_code(std::string_view project, long long number);
// The number as the seen-numbers and conflict lists show it: right-aligned in
// four characters ("   5"; asterisks when it does not fit).
std::string predecessor_number_text(long long number);

}  // namespace orvex::import
