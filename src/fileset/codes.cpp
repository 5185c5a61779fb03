/*
 * Builds, checks, steps and keys eight-character relevé codes as text; two local helpers cut, pad
 * and trim the parts to the five-character project and three-digit number widths.
 */
#include "fileset/codes.h"

#include "platform/cp437.h"

namespace orvex::fileset {

namespace {

// The first `width` characters of `s`, padded with `fill` on the right.
std::string left_padded(std::string_view s, std::size_t width, char fill) {
  // substr stops at the string's end, so resize pads short input: ("AB", 5, '_') gives "AB___".
  std::string out(s.substr(0, width));
  out.resize(width, fill);
  return out;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

bool valid_releve_code(std::string_view code) {
  if (code.size() != static_cast<std::size_t>(kReleveCodeWidth)) return false;
  if (code[0] < 'A' || code[0] > 'Z') return false;
  for (char c : code.substr(1)) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string make_releve_code(std::string_view project, std::string_view number) {
  std::string code = left_padded(trimmed(project), kProjectCodeWidth, '_');
  std::string_view digits = trimmed(number).substr(0, kReleveNumberWidth);
  // digits is already cut to three, so the zero count cannot underflow: "7" gets two zeros.
  code.append(kReleveNumberWidth - digits.size(), '0');
  code += digits;
  return cp437::upper(code);
}

std::string next_releve_code(std::string_view code) {
  std::string next(code);
  // i-- > 0 steps from the last index down to 0 without wrapping; an empty code skips the loop.
  for (std::size_t i = next.size(); i-- > 0;) {
    // A non-digit first becomes '0' and then is raised, so "X" turns into "1" and counting stops.
    if (next[i] < '0' || next[i] > '9') next[i] = '0';
    if (next[i] < '9') {
      ++next[i];
      break;
    }
    next[i] = '0';
  }
  return next;
}

std::string releve_code_base(std::string_view file_name) {
  // Without a dot, find yields npos and substr keeps the whole name.
  std::string_view stem = file_name.substr(0, file_name.find('.'));
  return left_padded(stem, kProjectCodeWidth, '_') + "000";
}

std::string releve_code_key(std::string_view code) {
  std::string key = cp437::upper(code);
  if (key.size() < static_cast<std::size_t>(kReleveCodeWidth)) key.resize(kReleveCodeWidth, ' ');
  return key;
}

}  // namespace orvex::fileset
