/*
 * Gathers the checks on relevé codes and builds the codes that imports give to new relevés.
 * ExistingCodes keeps the file set's codes as keys, upper-cased and without trailing blanks, in
 * one sorted vector, so has() is a binary search and has_prefix() a single lower_bound.
 * check_matrix_codes() gives each column the first fault it finds, in the order existing prefix,
 * earlier duplicate, characters. The predecessor codes are built from the project code and the
 * relevé number.
 */
#include "import/import_codes.h"

#include <algorithm>

#include "platform/cp437.h"
#include "ui/console.h"

namespace orvex::import {

namespace {

// Upper-cases before cutting the trailing blanks, so "a12  " and "A12" give the same key.
std::string key(std::string_view code) {
  std::string k = cp437::upper(code);
  while (!k.empty() && k.back() == ' ') k.pop_back();
  return k;
}

}  // namespace

ExistingCodes::ExistingCodes(const std::vector<std::string>& codes) {
  sorted_.reserve(codes.size());
  for (const std::string& c : codes) sorted_.push_back(key(c));
  std::sort(sorted_.begin(), sorted_.end());
}

bool ExistingCodes::has(std::string_view code) const {
  return std::binary_search(sorted_.begin(), sorted_.end(), key(code));
}

bool ExistingCodes::has_prefix(std::string_view prefix) const {
  const std::string k = key(prefix);
  // Any key that starts with k sorts at or just after k, so only the first key not less than k
  // needs a look: with keys A12 and B1, the prefix A1 lands on A12, and its first two characters
  // match.
  auto it = std::lower_bound(sorted_.begin(), sorted_.end(), k);
  return it != sorted_.end() && it->compare(0, k.size(), k) == 0;
}

bool code_characters_ok(std::string_view code) {
  if (code.empty() || code.size() > 8) return false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    const bool letter = c >= 'A' && c <= 'Z';
    const bool other = (c >= '0' && c <= '9') || c == '_';
    // Digits and "_" count only from the second character on, so "A1" passes and "1A" fails;
    // lower-case letters always fail.
    if (!(letter || (i > 0 && other))) return false;
  }
  return true;
}

std::string matrix_code(std::string_view header_value) {
  const std::size_t b = header_value.find_first_not_of(' ');
  const std::size_t e = header_value.find_last_not_of(' ');
  std::string code = "A";
  // With "  12 ", b=2 and e=3 give "A12"; a header that is all blanks leaves the code at "A".
  if (b != std::string_view::npos) code.append(header_value.substr(b, e - b + 1));
  if (code.size() > 8) code.resize(8);
  return code;
}

std::vector<ColumnCheck> check_matrix_codes(const std::vector<std::string>& codes,
                                            const ExistingCodes& existing) {
  std::vector<ColumnCheck> out;
  out.reserve(codes.size());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    ColumnCheck c;
    c.code = codes[i];
    // The prefix check comes first, so a column that hits an existing code never gets kTwice or
    // kCharacters.
    if (existing.has_prefix(c.code)) {
      c.fault = CodeFault::kExists;
    } else {
      // Only earlier columns are searched, so of two equal columns only the later one gets kTwice,
      // and other_column holds the earlier column's 1-based number.
      for (std::size_t j = 0; j < i; ++j) {
        if (cp437::iequals(codes[j], c.code)) {
          c.fault = CodeFault::kTwice;
          c.other_column = static_cast<int>(j) + 1;
          break;
        }
      }
      if (c.fault == CodeFault::kNone && !code_characters_ok(c.code)) c.fault = CodeFault::kCharacters;
    }
    out.push_back(c);
  }
  return out;
}

std::string predecessor_code(std::string_view project, long long number) {
  std::string n = std::to_string(number);
  // Keeps only the last four digits (12345 -> "2345"); the project code is cut or blank-padded to
  // four, so "AB" and 7 give "AB  ___7".
  if (n.size() > 4) n = n.substr(n.size() - 4);
  std::string code(project.substr(0, 4));
  code.resize(4, ' ');
  code.append(4 - n.size(), '_');
  return code + n;
}

std::string predecessor_number_text(long long number) {
  return ui::format_integer(number, 4);
}

}  // namespace orvex::import
