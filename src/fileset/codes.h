#pragma once
// The eight-character relevé code (ORIG_AUFNR, AUFNCODE): pure text rules on
// code page 437 bytes.  The relevé dialogs that ask for a code and the tables
// that keep it call these.
#include <string>
#include <string_view>

namespace orvex::fileset {

inline constexpr int kReleveCodeWidth = 8;
inline constexpr int kProjectCodeWidth = 5;
inline constexpr int kReleveNumberWidth = 3;

// The character rules: exactly eight characters, the first A-Z, the others
// A-Z, "_" or 0-9.  Lower case and blanks break the rules (the inputs
// upper-case what is typed).
bool valid_releve_code(std::string_view code);

// The code from the two inputs of the new-relevé dialog: the project code
// trimmed and filled with "_" on the right to five characters, the number
// trimmed and filled with "0" on the left to three, both upper-cased.
// ("AB", "7") -> "AB___007".  Longer inputs are cut to their widths.
std::string make_releve_code(std::string_view project, std::string_view number);

// The next code after `code`, counted like an odometer from the last
// character to the first: a character that is not a digit becomes "0"; a
// digit below "9" is raised by one and counting stops, a "9" becomes "0" and
// the carry moves left.  ABCDE009 -> ABCDE010, ABCDE999 -> ABCD1000,
// ABCDE12X -> ABCDE121.  The result may break the character rules
// (Z9999999 -> 10000000); the dialog then asks for another project code.
std::string next_releve_code(std::string_view code);

// The code the odometer starts from in a file set without relevés: the file
// name's part before its first ".", filled with "_" and cut to five
// characters, then "000".  "PROJ.O5O" -> "PROJ_000" (so the first proposal,
// next_releve_code() of it, is PROJ_001).
std::string releve_code_base(std::string_view file_name);

// Comparison key of a relevé code: upper-cased and, when shorter than eight
// characters, padded with blanks.  Codes are unique in a file set regardless
// of case, and orderings over AUFNCODE are built on this form.
std::string releve_code_key(std::string_view code);

}  // namespace orvex::fileset
