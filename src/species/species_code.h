#pragma once
// The eight-character species code (SPCODE1) the program builds from user
// input.  Pure text rules on code page 437 bytes; the screens that ask for
// the code and the tables that keep it call these.  The relevé code's rules
// are in fileset/codes.h.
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

}  // namespace orvex::species
