/*
 * Writes the condensed Cornell species-data file and the Cornell-style header-data file as byte
 * strings, and turns cover texts into numbers. cornell_species_file walks the raw table's columns
 * twice. The first pass finds the range of the values, so each field can be widened just enough.
 * The second pass writes the data lines straight into space reserved in the output string. Both
 * writers end with "00000", then labels cut into 80-character lines by label_lines, then byte 26.
 */
#include "export/cornell.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/cp437.h"
#include "platform/text.h"

namespace orvex::exports {

namespace {

constexpr const char* kCrLf = "\r\n";

// Right-aligns v in at least `width` places through "%*ld". A wider value is not cut: integer(7,
// 3) gives "  7" and integer(1234, 3) gives "1234".
std::string integer(long v, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*ld", width, v);
  return buf;
}

// Counts the characters of the plain decimal text, sign included: digits(1234) is 4 and digits(-5)
// is 2.
int digits(long v) { return static_cast<int>(integer(v, 1).size()); }

// The places a field needs: the classic width, or more when a value needs it.
int widened(int classic, int needed) { return std::max(classic, needed); }

}  // namespace

// Prefixes are tried in table order, so "2m", "2a" and "2b" must come before "2", or "2m" would
// match the plain "2" entry. For example "2b " gives D_2B, 6 by default. An empty or shorter cover
// fails every prefix and gives 0.
double CEPKONV(std::string_view cover, const CoverTransform& t) {
  const std::pair<const char*, double> table[] = {
      {"5", t.D_5},   {"4", t.D_4},   {"3", t.D_3}, {"2m", t.D_2M},     {"2a", t.D_2A},
      {"2b", t.D_2B}, {"2", t.D_2},   {"1", t.D_1}, {"+", t.D_KREUZ},   {"r", t.D_R}};
  for (const auto& [prefix, value] : table)
    if (cover.substr(0, std::string_view(prefix).size()) == prefix) return value;
  return 0;
}

// Collects one optional sign, the digits and only the first point into `num`, then hands that to
// strtod. For example "  -1.5x" gives -1.5 and "1.2.3" gives 1.2. A lone sign or point has no
// digit and gives 0.
double leading_number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string num;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) num += text[i++];
  bool point = false, any = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      num += c;
      any = true;
    } else if (c == '.' && !point) {
      num += c;
      point = true;
    } else {
      break;
    }
  }
  if (!any) return 0;
  return std::strtod(num.c_str(), nullptr);
}

std::string label_lines(std::string_view joined) {
  std::string out;
  for (size_t i = 0; i < joined.size(); i += 80) {
    out += joined.substr(i, 80);
    out += kCrLf;
  }
  return out;
}

namespace {

// Appends a value in hundredths (already rounded) with two decimals,
// right-aligned in `width` places.
void put_hundredths(std::string& out, long h, int width) {
  const bool neg = h < 0;
  // Negates through unsigned, so the magnitude of the most negative long still fits.
  const unsigned long u = neg ? 0UL - static_cast<unsigned long>(h) : static_cast<unsigned long>(h);
  char buf[32];
  int n = 0;
  // The characters go into buf lowest first and are copied out reversed at the end. For example h
  // = -1234 fills "4", "3", ".", "2", "1", "-", which is written as "-12.34".
  buf[n++] = static_cast<char>('0' + u % 10);
  buf[n++] = static_cast<char>('0' + (u / 10) % 10);
  buf[n++] = '.';
  unsigned long whole = u / 100;
  // The do-while always writes at least one whole digit, so h = 5 gives "0.05".
  do {
    buf[n++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole > 0);
  if (neg) buf[n++] = '-';
  // Pads only when the text is shorter than `width`. A longer value widens the field instead of
  // being cut.
  for (int i = n; i < width; ++i) out += ' ';
  while (n > 0) out += buf[--n];
}

// For example 7.0 becomes 700. lround rounds half away from zero.
long to_hundredths(double v) { return std::lround(v * 100.0); }

}  // namespace

std::string cornell_species_file(RawTable& table, const CornellOptions& o) {
  // The table's order is changed before the row numbers are read. The caller's previous order is
  // not restored.
  table.set_current_order(RowOrder::kAlphabetical);
  const bool vtab = o.variant == CornellVariant::kVtab;
  const size_t n = table.column_count();

  // Species number per row (0: excluded), held compactly for the walk.
  std::vector<uint32_t> number(table.row_count(), 0);
  long max_species = 0;
  // A row whose TEMPORD is 0 gets number 0, so the walks below skip it like an excluded row.
  for (size_t r = 0; r < table.row_count(); ++r) {
    const RawRow& row = table.row(r);
    if (row.excluded()) continue;
    number[r] = static_cast<uint32_t>(row.TEMPORD);
    max_species = std::max(max_species, row.TEMPORD);
  }
  // Values in hundredths per cover text; a file set has a handful of
  // distinct cover values.
  std::unordered_map<uint32_t, long> value_cache;
  // The cache is keyed on the first four bytes of DECK, so covers that agree in those bytes share
  // one cached value.
  auto value_of = [&](const RawEntry& e) {
    uint32_t key;
    std::memcpy(&key, e.deck, 4);
    auto it = value_cache.find(key);
    if (it != value_cache.end()) return it->second;
    const long h = to_hundredths(o.transform ? CEPKONV(e.cover(), o.cover) : leading_number(e.cover()));
    value_cache.emplace(key, h);
    return h;
  };
  // First pass: the widths the values need.
  long max_hundredths = 0, min_hundredths = 0;
  size_t exported_entries = 0;
  for (size_t col = 0; col < n; ++col) {
    for (const RawEntry& e : table.entries(col)) {
      if (number[e.row] == 0) continue;
      const long h = value_of(e);
      max_hundredths = std::max(max_hundredths, h);
      min_hundredths = std::min(min_hundredths, h);
      ++exported_entries;
    }
  }
  // Each extreme is formatted at width 1 to measure its natural length. For example a maximum of
  // 12345 hundredths gives "123.45", 6 places, which widens the classic TWINSPAN value width of 5
  // to 6.
  std::string probe;
  put_hundredths(probe, max_hundredths, 1);
  int value_needed = static_cast<int>(probe.size());
  probe.clear();
  put_hundredths(probe, min_hundredths, 1);
  value_needed = std::max(value_needed, static_cast<int>(probe.size()));
  // With 1500 columns, digits gives 4, so the classic relevé width of 3 becomes 4.
  const int releve_w = widened(vtab ? 8 : 3, digits(static_cast<long>(n)));
  const int species_w = widened(3, digits(max_species));
  const int value_w = widened(vtab ? 7 : 5, value_needed);

  std::string out = o.title + kCrLf;
  std::string format;
  // With the classic widths, VTAB gets "(I8,7(I3,F7.2))" and the others get
  // "(I3,1X,7(1X,I3,1X,F5.2))". These are the widths the data loop below writes.
  if (vtab) {
    format = "(I" + std::to_string(releve_w) + ",7(I" + std::to_string(species_w) + ",F" +
             std::to_string(value_w) + ".2))";
  } else {
    format = "(I" + std::to_string(releve_w) + ",1X,7(1X,I" + std::to_string(species_w) + ",1X,F" +
             std::to_string(value_w) + ".2))";
  }
  // CANOCO takes the format and the per-line count 7 as two lines. The others pad the format to 69
  // places and put the 7 in place 70.
  if (o.variant == CornellVariant::kCanoco) {
    out += format + kCrLf;
    out += std::string("    7") + kCrLf;
  } else {
    out += text::pad(format, 69) + "7" + kCrLf;
  }

  // The data lines, written into room reserved for all of them.
  const size_t entry_w = static_cast<size_t>(species_w + value_w + (vtab ? 0 : 2));
  const size_t head_w = static_cast<size_t>(releve_w + (vtab ? 0 : 1));
  // Each column needs at most floor(k/7)+1 lines for its k entries, so all columns together need
  // at most E/7+n lines, plus one spare. Each line has one head and CR LF. Every put_int or
  // put_hundredths below fits the measured widths, so the writes stay inside this bound.
  const size_t data_bound = exported_entries * entry_w + (exported_entries / 7 + n + 1) * (head_w + 2);
  const size_t data_start = out.size();
  out.resize(data_start + data_bound);
  char* p = out.data() + data_start;
  // Writes an unsigned number right-aligned in `width` places at p. It writes no sign, so only
  // non-negative values go through it.
  auto put_int = [&p](unsigned long v, int width) {
    char buf[24];
    int k = 0;
    do {
      buf[k++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v > 0);
    for (int i = k; i < width; ++i) *p++ = ' ';
    while (k > 0) *p++ = buf[--k];
  };
  std::string value_text;
  for (size_t col = 0; col < n; ++col) {
    int on_line = 0;
    for (const RawEntry& e : table.entries(col)) {
      const uint32_t species = number[e.row];
      if (species == 0) continue;
      // After 7 pairs the line is broken. The next pair then starts a fresh line that repeats the
      // relevé number.
      if (on_line == 7) {
        *p++ = '\r';
        *p++ = '\n';
        on_line = 0;
      }
      if (on_line == 0) {
        put_int(col + 1, releve_w);
        if (!vtab) *p++ = ' ';
      }
      if (!vtab) *p++ = ' ';
      put_int(species, species_w);
      if (!vtab) *p++ = ' ';
      const long h = value_of(e);
      // Fast path for non-negative values. For example h = 705 with value_w 5 writes put_int(7, 2)
      // as " 7", then ".05", giving " 7.05".
      if (h >= 0) {
        // Whole part, point, two decimals.
        put_int(static_cast<unsigned long>(h) / 100, value_w - 3);
        *p++ = '.';
        *p++ = static_cast<char>('0' + (h / 10) % 10);
        *p++ = static_cast<char>('0' + h % 10);
      } else {
        value_text.clear();
        put_hundredths(value_text, h, value_w);
        std::memcpy(p, value_text.data(), value_text.size());
        p += value_text.size();
      }
      ++on_line;
    }
    // A column with no exported entry writes no line at all.
    if (on_line > 0) {
      *p++ = '\r';
      *p++ = '\n';
    }
  }
  // Cuts the reserved space back to what was actually written.
  out.resize(static_cast<size_t>(p - out.data()));
  out += std::string("00000") + kCrLf;

  std::string labels;
  for (uint32_t r : table.exported_rows()) labels += table.species_label(r);
  out += label_lines(labels);
  std::string codes;
  codes.reserve(n * 8);
  // Each relevé code is padded to 8 places and then upper-cased, before the codes are joined.
  for (size_t col = 0; col < n; ++col) codes += cp437::upper(text::pad(table.column_code(col), 8));
  out += label_lines(codes);
  out += '\x1a';
  return out;
}

std::string cornell_header_file(const std::string& title, const std::vector<CornellHeaderField>& fields,
                                const std::vector<std::vector<std::string>>& values,
                                const std::vector<std::string>& releve_codes) {
  // The field codes follow the title directly, with their trailing blanks removed and commas
  // between them.
  std::string out = title;
  for (size_t k = 0; k < fields.size(); ++k) {
    if (k > 0) out += ',';
    out += text::trim_right(fields[k].expcode);
  }
  out += kCrLf;
  const int releve_w = widened(3, digits(static_cast<long>(values.size())));
  std::string format = "(I" + std::to_string(releve_w) + ",1X";
  for (const CornellHeaderField& f : fields) {
    // A type other than 'C' is written as a number. A field with length 5 and 2 decimals gives "F
    // 5.2", because the length is right-aligned in 3 places.
    if (f.type == 'C') {
      format += ",A" + std::to_string(f.length);
    } else if (f.decimals == 0) {
      format += ",I" + std::to_string(f.length);
    } else {
      format += ",F" + integer(f.length, 3) + "." + std::to_string(f.decimals);
    }
  }
  format += ")";
  out += format + kCrLf;
  out += integer(static_cast<long>(fields.size()), 5) + kCrLf;
  for (size_t i = 0; i < values.size(); ++i) {
    out += integer(static_cast<long>(i + 1), releve_w) + " ";
    // A relevé's values are joined without separators. A relevé with fewer values than fields
    // writes only those it has.
    for (size_t k = 0; k < fields.size() && k < values[i].size(); ++k) out += values[i][k];
    out += kCrLf;
  }
  out += std::string("00000") + kCrLf;
  std::string codes;
  // Here the codes keep their full field width. They are upper-cased after joining and then cut
  // into 80-character lines.
  for (const CornellHeaderField& f : fields) codes += f.expcode;
  out += label_lines(cp437::upper(codes));
  std::string labels;
  for (const std::string& c : releve_codes) labels += cp437::upper(text::pad(c, 8));
  out += label_lines(labels);
  out += '\x1a';
  return out;
}

}  // namespace orvex::exports
