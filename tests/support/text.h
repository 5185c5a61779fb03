#pragma once
// Blank trimming for comparing table fields and screen rows in tests.
#include <string>
#include <string_view>

namespace orvex::testsupport {

// Without trailing blanks.
inline std::string rtrim(std::string_view s) {
  const size_t end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(s.substr(0, end + 1));
}

// Without leading and trailing blanks.
inline std::string trim(std::string_view s) {
  const size_t begin = s.find_first_not_of(' ');
  return begin == std::string_view::npos ? std::string() : rtrim(s.substr(begin));
}

}  // namespace orvex::testsupport
