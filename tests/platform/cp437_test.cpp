/*
 * Checks the conversion between code page 437 bytes and UTF-8 in both directions. Also checks the
 * program's own upper-casing and case-insensitive comparison of code page 437 text.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace orvex::cp437 {

TEST(Cp437, RoundTripsEveryByteThroughGlyphs) {
  // With the flag set, even control bytes come out as glyphs, as the last check of the next test
  // shows, so each of them must still map back to its single byte.
  for (int b = 1; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    EXPECT_EQ(from_utf8(to_utf8(one, true)), one) << "byte " << b;
  }
}

TEST(Cp437, ConvertsGermanTextAndSymbols) {
  struct Case { const char* utf8; const char* cp; };
  const Case cases[] = {
      {"äöüÄÖÜß", "\x84\x94\x81\x8E\x99\x9A\xE1"},
      {"─│┌┐└┘", "\xC4\xB3\xDA\xBF\xC0\xD9"},
      {"═║╔╗╚╝", "\xCD\xBA\xC9\xBB\xC8\xBC"},
      {"░▒▓", "\xB0\xB1\xB2"},
      {"◄↑↓→←", "\x11\x18\x19\x1A\x1B"},
      {"€", "?"},
  };
  for (const auto& c : cases) EXPECT_EQ(from_utf8(c.utf8), c.cp) << c.utf8;
  // Without the flag, carriage return and line feed stay control characters instead of turning
  // into glyphs.
  EXPECT_EQ(to_utf8("Stra\xE1" "e\r\n"), "Straße\r\n");
  EXPECT_EQ(to_utf8("\x11\xD9", true), "◄┘");
}

TEST(Cp437, MalformedUtf8BecomesQuestionMarks) {
  EXPECT_EQ(from_utf8("a\xC3"), "a?");
  // Each byte of a broken sequence becomes its own question mark, and the plain byte after it
  // survives.
  EXPECT_EQ(from_utf8("\xE2\x94x"), "??x");
}

TEST(Cp437, UpperCasingRule) {
  EXPECT_EQ(upper(lit("abies älbä öü ß xyz")), lit("ABIES ÄLBÄ ÖÜ ß XYZ"));
  EXPECT_EQ(upper(lit("éç")), lit("éç"));  // only a-z and ä ö ü change
  EXPECT_TRUE(iequals(lit("Größe"), lit("GRÖßE")));
  EXPECT_FALSE(iequals("abc", "abd"));
}

}  // namespace orvex::cp437
