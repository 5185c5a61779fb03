#pragma once
// Blank trimming and padding of code page 437 text (table fields, inputs).
// Only the blank counts: dBase pads character fields with blanks.
#include <cstddef>
#include <string>
#include <string_view>

namespace orvex::text {

inline std::string trim_right(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

inline std::string trim(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return trim_right(s.substr(b));
}

// `s` cut or filled with blanks to exactly `width` characters.
inline std::string pad(std::string_view s, std::size_t width) {
  std::string out(s.substr(0, width));
  out.resize(width, ' ');
  return out;
}

}  // namespace orvex::text
