#include "store/field.h"

#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <algorithm>

#include "platform/cp437.h"

namespace orvex::store {

int RecordLayout::find(std::string_view name) const {
  for (size_t i = 0; i < fields.size(); ++i)
    if (cp437::iequals(fields[i].name, name)) return static_cast<int>(i);
  return -1;
}

}  // namespace orvex::store

namespace orvex::store {

std::optional<std::string> format_number(double value, int width, int decimals) {
  if (width < 1 || decimals < 0 || width > 64 || !std::isfinite(value)) return std::nullopt;
  // Round half away from zero at the requested decimals first, so that
  // 2.675 with 2 decimals gives 2.68 as the user expects, not 2.67.
  double scale = std::pow(10.0, decimals);
  // The nudge of a few units in the last place makes -1.005 (stored as
  // -1.00499999...) round like the decimal text the user typed.
  double x = value * scale;
  double rounded = std::round(x + std::copysign(std::fabs(x) * 8 * DBL_EPSILON, x)) / scale;
  if (rounded == 0) rounded = 0;  // no "-0"
  char buf[400];
  // to_chars, unlike printf, ignores the locale's decimal comma.
  auto r = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return std::nullopt;
  std::size_t n = static_cast<std::size_t>(r.ptr - buf);
  if (n > static_cast<std::size_t>(width)) return std::nullopt;
  return std::string(static_cast<std::size_t>(width) - n, ' ') + std::string(buf, n);
}

std::string format_number_or_stars(double value, int width, int decimals) {
  auto s = format_number(value, width, decimals);
  return s ? *s : std::string(static_cast<std::size_t>(std::max(width, 0)), '*');
}

double parse_number(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && text[i] == '+') ++i;
  double value = 0;
  // from_chars ignores the locale, so a decimal comma of the user's locale
  // never changes how stored numbers read.
  auto r = std::from_chars(text.data() + i, text.data() + text.size(), value,
                           std::chars_format::fixed);
  if (r.ec != std::errc()) return 0;
  return value;
}

}  // namespace orvex::store
