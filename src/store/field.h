#pragma once
// A field of a dBase table as the engine and the key evaluator see it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::store {

struct Field {
  std::string name;   // upper case, at most 10 characters
  char type = 'C';    // 'C', 'N', 'D'; tables of other programs may add 'L', 'M', ...
  int offset = 0;     // byte offset inside the record; the deletion flag is byte 0
  int width = 0;      // bytes in the record
  int decimals = 0;   // numeric fields only
};

// The record layout of one table.
struct RecordLayout {
  std::vector<Field> fields;
  int record_length = 1;  // including the deletion flag

  // Index of a field by name (case-insensitive), -1 when there is none.
  int find(std::string_view name) const;
};

// A number as a numeric field stores it: right-aligned in `width`
// characters with `decimals` places, rounded half away from zero.  Empty
// when it does not fit (the caller decides between an error and asterisks).
std::optional<std::string> format_number(double value, int width, int decimals);

// The same, but a number that does not fit fills the width with asterisks
// (fixed-width output fields).
std::string format_number_or_stars(double value, int width, int decimals);

// The value of a numeric field's text: leading blanks skipped, an optional
// sign, digits and one decimal point; blank or unreadable text is 0.
double parse_number(std::string_view text);

}  // namespace orvex::store
