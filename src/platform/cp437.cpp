/*
 * Converts between code page 437 bytes and Unicode with two lookup tables, one for bytes 0-31 and
 * one for 128-255; bytes 32-126 pass through unchanged and 127 is handled on its own. The reverse
 * direction uses a hash map built once from the same tables. The UTF-8 converters build on these
 * per-character mappings, while the casing functions work on raw bytes.
 */
#include "platform/cp437.h"

#include <array>
#include <unordered_map>

namespace orvex::cp437 {
namespace {

// Glyphs of codes 0-31 and 128-255; 32-126 are ASCII, 127 is the house.
constexpr char16_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr char16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Built on first call; a function-local static is initialised only once, even with several
// threads. emplace keeps the byte already stored for a code point, so the extra entries below only
// add code points the tables lack.
const std::unordered_map<char32_t, uint8_t>& reverse_map() {
  static const auto* map = [] {
    auto* m = new std::unordered_map<char32_t, uint8_t>();
    // Starts at 1 because byte 0's glyph is ASCII; from_unicode answers it through the cp < 128
    // branch with 32.
    for (int i = 1; i < 32; ++i) m->emplace(kLow[i], static_cast<uint8_t>(i));
    m->emplace(0x2302, 127);
    for (int i = 0; i < 128; ++i) m->emplace(kHigh[i], static_cast<uint8_t>(128 + i));
    // Common stand-ins that a UTF-8 editor or terminal may produce.
    m->emplace(0x03B2, 0xE1);  // Greek beta for sharp s, as the PC did
    m->emplace(0x2211, 0xE4);  // n-ary sum for capital sigma
    m->emplace(0x00B5, 0xE6);
    return m;
  }();
  return *map;
}

}  // namespace

char32_t to_unicode(uint8_t byte) {
  if (byte < 32) return kLow[byte];
  if (byte < 127) return byte;
  if (byte == 127) return 0x2302;
  return kHigh[byte - 128];
}

uint8_t from_unicode(char32_t cp) {
  if (cp < 128) return static_cast<uint8_t>(cp);
  const auto& m = reverse_map();
  auto it = m.find(cp);
  return it == m.end() ? '?' : it->second;
}

// Example: 0x00E9 is below 0x800, so it becomes the two bytes 0xC3 (0xC0 | 0x03) and 0xA9 (0x80 |
// 0x29).
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string from_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<uint8_t>(s[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // The lead byte gives the length: 110xxxxx gives 2, 1110xxxx gives 3 and 11110xxx gives 4; a
    // stray continuation byte or any other lead gives 0.
    int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      out.push_back('?');
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte: 0x7F >> 2 = 0x1F for two bytes, 0x0F for three,
    // 0x07 for four.
    char32_t cp = c & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      auto cc = static_cast<uint8_t>(s[i + k]);
      if ((cc & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Only the lead byte is skipped, so decoding resumes at the next byte: C3 41 gives '?' and
    // then 'A'.
    if (!ok) {
      out.push_back('?');
      ++i;
      continue;
    }
    out.push_back(static_cast<char>(from_unicode(cp)));
    i += len;
  }
  return out;
}

std::string to_utf8(std::string_view s, bool glyphs) {
  std::string out;
  out.reserve(s.size() + s.size() / 4);
  for (char ch : s) {
    auto b = static_cast<uint8_t>(ch);
    // Byte 127 is always converted; bytes below 32 stay raw only without glyphs, so byte 10 stays
    // a newline in a text file.
    if (b < 128 && (b >= 32 || !glyphs) && b != 127)
      out.push_back(ch);
    else
      append_utf8(out, to_unicode(b));
  }
  return out;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = upper(c);
  return out;
}

// Reverses A-Z and the three byte pairs that upper maps; any other byte is returned unchanged.
uint8_t lower(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A' + 'a');
  if (c == 0x8E) return 0x84;
  if (c == 0x99) return 0x94;
  if (c == 0x9A) return 0x81;
  return c;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(lower(static_cast<uint8_t>(c)));
  return out;
}

// Compares byte by byte after upper, so bytes that upper leaves alone must match exactly.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

}  // namespace orvex::cp437
