/*
 * Turns text of the form YYYY-MM-DDThh:mm:ss into a std::tm and gives the local time now, which a
 * valid ORVEX_CLOCK text replaces. parse_clock checks the separators, reads each field through
 * digits, range-checks it and lets mktime confirm that the date exists.
 */
#include "platform/clock.h"

#include <cstdlib>

namespace orvex::platform {

namespace {

// Reads exactly n decimal digits starting at pos; on a short string or a non-digit it returns
// false and leaves out unchanged.
bool digits(std::string_view s, size_t pos, size_t n, int& out) {
  if (pos + n > s.size()) return false;
  int v = 0;
  for (size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  out = v;
  return true;
}

}  // namespace

std::optional<std::tm> parse_clock(std::string_view text) {
  // YYYY-MM-DDThh:mm:ss
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':')
    return std::nullopt;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (!digits(text, 0, 4, y) || !digits(text, 5, 2, mo) || !digits(text, 8, 2, d) ||
      !digits(text, 11, 2, h) || !digits(text, 14, 2, mi) || !digits(text, 17, 2, s))
    return std::nullopt;
  if (y < 1900 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return std::nullopt;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // Minus one lets mktime work out daylight saving itself.
  tm.tm_isdst = -1;
  std::tm probe = tm;
  // Example: 2023-02-31 comes back from mktime as 3 March, so the month check below refuses it.
  if (std::mktime(&probe) == static_cast<std::time_t>(-1)) return std::nullopt;
  // mktime normalises 31 February and the like: refuse what it moved.
  if (probe.tm_mday != d || probe.tm_mon != mo - 1) return std::nullopt;
  // The normalised copy is returned, so tm_wday and tm_yday are filled in as well.
  return probe;
}

std::tm local_now() {
  if (const char* fixed = std::getenv("ORVEX_CLOCK"); fixed && *fixed) {
    // An unset, empty or unparseable ORVEX_CLOCK falls back to the real clock without any message.
    if (auto tm = parse_clock(fixed)) return *tm;
  }
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm;
}

}  // namespace orvex::platform
