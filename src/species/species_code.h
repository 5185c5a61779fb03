#pragma once
// The two codes the program builds from user input: the eight-character
// species code (SPCODE1) and the eight-character relevé code (ORIG_AUFNR,
// AUFNCODE).  Pure text rules on code page 437 bytes; the screens that ask
// for the codes and the tables that keep them call these.
#include <string>
#include <string_view>

namespace orvex::species {

// ---------------------------------------------------------------- species code

inline constexpr int kCodeWidth = 8;
// Exports overwrite the eighth character with the layer code, so a code must
// be unique in its first seven.
inline constexpr int kCodeKeyWidth = 7;

// The proposed code for a species name: its first four characters followed by
// the first four characters of its second word, each part padded with blanks
// to four, then every blank turned into "_".  Leading blanks of the name are
// skipped; words are separated by runs of blank . , ; - ( ).  The case of the
// name is kept except for the first character, which is upper-cased like in
// every code input: "Abies alba" -> "Abiealba", "Poa annua" -> "Poa_annu",
// "Carex" -> "Care____", "abies ALBA" -> "AbieALBA".  An empty name gives
// "________".
std::string propose_code(std::string_view name);

// The derivation the species card runs when the name input is left.  Removes
// leading blanks from the name in place.  When the code's first character is
// blank (or the code is empty) the code becomes propose_code(name); a code
// the user has already begun is kept, so editing the name again on the same
// card does not overwrite it.  Either way the code comes back eight
// characters wide with its blanks turned into "_" and its first character
// upper case.  Returns false, leaving
// both unchanged, when the name is empty or all blanks: the card is then to be
// cancelled.
bool derive_code(std::string& name, std::string& code);

// Every blank becomes "_" (codes never hold blanks).
std::string blanks_to_underscores(std::string_view code);

// The comparison key of a code: its first seven characters, padded with
// blanks, upper-cased by the program's rule.
std::string code_key(std::string_view code);

// True when two codes are the same in their first seven characters,
// regardless of case: such a pair is ambiguous once the exports have replaced
// the eighth character.
bool codes_clash(std::string_view a, std::string_view b);

// ----------------------------------------------------------------- relevé code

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

}  // namespace orvex::species
