#include "import/csv_reader.h"

#include "platform/cp437.h"

namespace orvex::import {

namespace {

constexpr char kEndByte = 26;

// Windows-1252 bytes 0x80-0x9F as Unicode (0 where the code page has none);
// 0xA0-0xFF are the Latin-1 code points themselves.
constexpr char16_t k1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// A code point as code page 437; typographic quotes and dashes, which the
// code page lacks, become their plain forms.
unsigned char to_cp437(char32_t cp) {
  switch (cp) {
    case 0x2018: case 0x2019: case 0x201A: return '\'';
    case 0x201C: case 0x201D: case 0x201E: return '"';
    case 0x2013: case 0x2014: return '-';
    default: return cp437::from_unicode(cp);
  }
}

// Length of the valid UTF-8 sequence at s[i], 0 when there is none.
std::size_t utf8_length(std::string_view s, std::size_t i, char32_t* cp) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t n;
  char32_t v;
  if (b < 0x80) { *cp = b; return 1; }
  if (b >= 0xC2 && b <= 0xDF) { n = 2; v = b & 0x1F; }
  else if (b >= 0xE0 && b <= 0xEF) { n = 3; v = b & 0x0F; }
  else if (b >= 0xF0 && b <= 0xF4) { n = 4; v = b & 0x07; }
  else return 0;
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    v = (v << 6) | (c & 0x3F);
  }
  if ((n == 3 && v < 0x800) || (n == 4 && (v < 0x10000 || v > 0x10FFFF)) ||
      (v >= 0xD800 && v <= 0xDFFF))
    return 0;
  *cp = v;
  return n;
}

bool cp437_german(unsigned char b) {
  switch (b) {
    case 0x84: case 0x94: case 0x81: case 0x8E: case 0x99: case 0x9A: case 0xE1: return true;
    default: return false;
  }
}

std::string convert(std::string_view bytes, TextEncoding enc) {
  if (enc == TextEncoding::kAscii || enc == TextEncoding::kCp437) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size());
  if (enc == TextEncoding::kUtf8) {
    for (std::size_t i = 0; i < bytes.size();) {
      char32_t cp = 0;
      const std::size_t n = utf8_length(bytes, i, &cp);
      out.push_back(static_cast<char>(to_cp437(cp)));
      i += n;
    }
    return out;
  }
  for (char c : bytes) out.push_back(static_cast<char>(cp1252_to_cp437(static_cast<unsigned char>(c))));
  return out;
}

std::string_view trim_blanks(std::string_view v) {
  const std::size_t b = v.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  const std::size_t e = v.find_last_not_of(" \t");
  return v.substr(b, e - b + 1);
}

}  // namespace

unsigned char cp1252_to_cp437(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte < 0xA0) {
    const char16_t cp = k1252[byte - 0x80];
    return cp == 0 ? '?' : to_cp437(cp);
  }
  return to_cp437(byte);
}

char detect_separator(std::string_view first_line) {
  int commas = 0;
  int semicolons = 0;
  bool quoted = false;
  for (char c : first_line) {
    if (c == '"') quoted = !quoted;
    else if (!quoted && c == ',') ++commas;
    else if (!quoted && c == ';') ++semicolons;
  }
  return semicolons > commas ? ';' : ',';
}

TextEncoding detect_encoding(std::string_view bytes) {
  bool high = false;
  bool utf8 = true;
  bool cp437_only = true;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    high = true;
    if (!cp437_german(b)) cp437_only = false;
    char32_t cp = 0;
    const std::size_t n = utf8 ? utf8_length(bytes, i, &cp) : 0;
    if (n == 0) {
      utf8 = false;
      ++i;
    } else {
      for (std::size_t k = 1; k < n; ++k)
        if (!cp437_german(static_cast<unsigned char>(bytes[i + k]))) cp437_only = false;
      i += n;
    }
  }
  if (!high) return TextEncoding::kAscii;
  if (utf8) return TextEncoding::kUtf8;
  return cp437_only ? TextEncoding::kCp437 : TextEncoding::kWindows1252;
}

CsvText read_csv(std::string_view bytes) {
  CsvText out;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  const std::size_t end = bytes.find(kEndByte);
  if (end != std::string_view::npos) bytes = bytes.substr(0, end);
  // Separators, quotes and line ends are ASCII in all three encodings (no
  // byte of a UTF-8 sequence is), so the text is cut up as it stands and
  // each value converted on its own: a typographic quote becomes a plain
  // one inside its value and never opens a quoted value.
  out.encoding = detect_encoding(bytes);
  const std::string_view t(bytes);

  // The first line, read up to its end outside quotes, decides the separator.
  {
    bool quoted = false;
    std::size_t i = 0;
    for (; i < t.size(); ++i) {
      if (t[i] == '"') quoted = !quoted;
      else if (!quoted && (t[i] == '\r' || t[i] == '\n')) break;
    }
    out.separator = detect_separator(t.substr(0, i));
  }
  const char sep = out.separator;

  std::vector<std::string> row;
  std::string cell;
  bool row_has_text = false;
  std::size_t i = 0;
  auto end_row = [&] {
    if (row_has_text) out.rows.push_back(std::move(row));
    row.clear();
    row_has_text = false;
  };
  while (i < t.size()) {
    // One value: leading blanks skipped, then quoted or plain.
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    cell.clear();
    if (i < t.size() && t[i] == '"') {
      ++i;
      while (i < t.size()) {
        if (t[i] == '"') {
          if (i + 1 < t.size() && t[i + 1] == '"') {
            cell.push_back('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        cell.push_back(t[i] == '\r' || t[i] == '\n' ? ' ' : t[i]);
        ++i;
      }
      // Anything between the closing quote and the separator is dropped.
      while (i < t.size() && t[i] != sep && t[i] != '\r' && t[i] != '\n') ++i;
      row_has_text = true;
    } else {
      const std::size_t b = i;
      while (i < t.size() && t[i] != sep && t[i] != '\r' && t[i] != '\n') ++i;
      cell.assign(trim_blanks(t.substr(b, i - b)));
      if (i > b || (i < t.size() && t[i] == sep)) row_has_text = true;
    }
    row.push_back(convert(cell, out.encoding));
    if (i >= t.size()) break;
    if (t[i] == sep) {
      ++i;
      if (i >= t.size()) row.emplace_back();
      continue;
    }
    // Line end: CR LF, LF or CR.
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
    ++i;
    end_row();
  }
  end_row();
  return out;
}

}  // namespace orvex::import
