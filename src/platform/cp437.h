#pragma once
// Code page 437: the program's one text encoding.  Text inside the program is
// kept as code page 437 bytes (one byte = one screen cell = one file byte);
// these functions convert at the edges (terminal, source literals, file
// formats that ask for UTF-8) and implement the program's upper-casing rule.
#include <cstdint>
#include <string>
#include <string_view>

namespace orvex::cp437 {

// Unicode code point of a code page 437 byte as a screen glyph: codes 1-31 and
// 127 are the PC's symbols (17 is the left-pointing triangle, 24-27 arrows),
// code 0 is shown as a blank.
char32_t to_unicode(uint8_t byte);

// Code page 437 byte for a code point; '?' when the code page has none.  ASCII
// (including the control characters) maps to itself; the PC symbols of codes
// 1-31 map back to their codes.
uint8_t from_unicode(char32_t cp);

// UTF-8 text to code page 437 bytes.  Invalid UTF-8 sequences become '?'.
std::string from_utf8(std::string_view utf8);

// Code page 437 bytes to UTF-8.  With glyphs=true every byte becomes its screen
// glyph (for the terminal and screen dumps); otherwise bytes below 32 are kept
// as the ASCII control characters they are (for text files).
std::string to_utf8(std::string_view cp437, bool glyphs = false);

// Append the UTF-8 encoding of one code point.
void append_utf8(std::string& out, char32_t cp);

// The program's upper-casing rule: a-z -> A-Z and ä ö ü -> Ä Ö Ü; ß and all
// other bytes stay.
inline uint8_t upper(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 'A');
  if (c == 0x84) return 0x8E;  // ä -> Ä
  if (c == 0x94) return 0x99;  // ö -> Ö
  if (c == 0x81) return 0x9A;  // ü -> Ü
  return c;
}
inline char upper(char c) { return static_cast<char>(upper(static_cast<uint8_t>(c))); }
std::string upper(std::string_view s);

// Lower-casing, the mirror of upper().
uint8_t lower(uint8_t c);
std::string lower(std::string_view s);

// Equality regardless of case under the program's rule.
bool iequals(std::string_view a, std::string_view b);

// A UTF-8 source literal as code page 437 bytes, e.g. lit("Schließen").
inline std::string lit(std::string_view utf8) { return from_utf8(utf8); }

}  // namespace orvex::cp437
