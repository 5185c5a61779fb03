// The computing side of the indicator-value function, called directly:
// weights, field values, means and medians, diagram cells, the matching
// walk, the similarity, the line cases and the means file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indicator/indicator_values.h"
#include "platform/cp437.h"
#include "platform/text.h"

namespace orvex::indicator {
namespace {

using cp437::lit;

// Each cover code is weighed by its class, taken from its first character, so 2m, 2a and 2b all
// fall in class 2. Any code outside the seven classes weighs 0 under both weightings, including
// the upper-case R, a blank and the empty string.
TEST(IndicatorWeights, CoverClassesByFirstCharacter) {
  const Weighting fixed = fixed_weighting();
  struct Case {
    const char* cover;
    int unweighted, fixed;
  } cases[] = {
      {"r", 1, 1}, {"+", 1, 2}, {"1", 1, 3}, {"2m", 1, 4}, {"2a", 1, 4}, {"2b", 1, 4},
      {"3", 1, 6}, {"4", 1, 8}, {"5", 1, 10},
      {"x", 0, 0}, {" ", 0, 0}, {"", 0, 0}, {"R", 0, 0},  // outside the seven classes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GEWICHT(unweighted(), c.cover), c.unweighted) << c.cover;
    EXPECT_EQ(GEWICHT(fixed, c.cover), c.fixed) << c.cover;
  }
  // MACHE_GEW_ writes the weighting as seven "  c: w" groups of six characters each when every
  // weight has one digit, which gives the 42 characters checked next.
  EXPECT_EQ(MACHE_GEW_(unweighted()), "  r: 1  +: 1  1: 1  2: 1  3: 1  4: 1  5: 1");
  EXPECT_EQ(MACHE_GEW_(unweighted()).size(), 42u);
  // A two-digit weight, the 10 of class 5, lengthens its group by one character.
  EXPECT_EQ(MACHE_GEW_(fixed), "  r: 1  +: 2  1: 3  2: 4  3: 6  4: 8  5: 10");
}

// indicator_value reads the number in a field, with or without parentheses around it. Anything
// outside 1 to `highest` gives 0, the "x" value: a non-digit, a blank, 0, and 10 when the highest
// is 9.
TEST(IndicatorValues, FieldTextToValue) {
  struct Case {
    const char* text;
    int highest, value;
  } cases[] = {
      {"7  ", 9, 7}, {"12  ", 12, 12}, {" 3 ", 9, 3}, {"(5)", 9, 5}, {"(12)", 12, 12},
      {"x  ", 9, 0}, {"?  ", 9, 0}, {"   ", 9, 0}, {"0  ", 9, 0},
      {"10 ", 9, 0}, {"13  ", 12, 0}, {"(10", 9, 0},  // outside 0 ... highest: "x"
  };
  for (const Case& c : cases) EXPECT_EQ(indicator_value(c.text, c.highest), c.value) << c.text;
}

// Feeds each (value, weight) pair through count_line, in order, into a fresh Tally.
Tally tally(const std::vector<std::pair<int, int>>& lines) {
  Tally t;
  for (auto [v, w] : lines) count_line(t, v, w);
  return t;
}

// Example: {2,1}, {4,1}, {7,2} weigh 4 in all, so the mean is (2 + 4 + 14) / 4 = 5. Half the
// weight, h = 2, is reached at 4, so the median averages 4 with the next value 7, giving 5.5.
// Empty input and all-zero weights give 0 for both.
TEST(IndicatorValues, MeansAndMedians) {
  struct Case {
    std::vector<std::pair<int, int>> lines;  // value, weight
    double mean, median;
  } cases[] = {
      {{{3, 1}, {5, 1}}, 4.0, 4.0},
      {{{3, 1}, {5, 1}, {5, 1}}, 13.0 / 3, 5.0},
      {{{3, 2}, {5, 2}}, 4.0, 4.0},             // h = 2 reached at 3: (3 + 5) / 2
      {{{2, 1}, {4, 1}, {7, 2}}, 5.0, 5.5},     // h = 2 reached at 4: (4 + 7) / 2
      {{{2, 1}, {3, 1}, {8, 1}}, 13.0 / 3, 3.0},  // odd sum: the first value past h
      {{{6, 3}, {0, 5}}, 6.0, 6.0},             // "x" weighs in neither
      {{{0, 4}}, 0.0, 0.0},
      {{}, 0.0, 0.0},
      {{{4, 0}, {7, 0}}, 0.0, 0.0},             // counted with weight 0
  };
  for (const Case& c : cases) {
    const Tally t = tally(c.lines);
    EXPECT_DOUBLE_EQ(mean(t), c.mean);
    // The median is given 9 as the highest value on the scale.
    EXPECT_DOUBLE_EQ(median(t, 9), c.median);
  }
  // The stored mean rounds exact halves up: 87 / 20 = 4.35 gives 4.4.
  EXPECT_EQ(mean_tenths(tally({{4, 13}, {5, 7}})), 44);
  // 13 / 3 = 4.333 gives 43 tenths, since only an exact half rounds up.
  EXPECT_EQ(mean_tenths(tally({{3, 1}, {5, 2}})), 43);
  // The weight of value 0 lands in counts[0] only. anzahl sums the weights of the other values, 3
  // here, and summe sums value times weight, 6 × 3 = 18.
  const Tally x = tally({{6, 3}, {0, 5}});
  EXPECT_EQ(x.anzahl, 3);
  EXPECT_EQ(x.summe, 18);
  EXPECT_EQ(x.counts[0], 5);
  EXPECT_EQ(x.counts[6], 3);
}

// Eight lines come out: a mark line, the heading, and one row per indicator in the order L, T, K,
// F, R, N. t[3] is the F row, which has columns up to 12; the others have 9. Each row holds the
// weight, mean, median, the "x" weight, and then the weight at each value.
TEST(IndicatorValues, SummaryLines) {
  Tallies t{};
  t[0] = tally({{3, 1}, {5, 1}, {5, 1}});
  t[3] = tally({{12, 2}, {0, 1}});
  const std::vector<std::string> s = summary_lines(t);
  ASSERT_EQ(s.size(), 8u);
  EXPECT_EQ(s[0], "         _");
  EXPECT_EQ(s[1], "   nGew  x   Med   x  1  2  3  4  5  6  7  8  9 10 11 12");
  EXPECT_EQ(s[2], "L:   3  4.3  5.0   0  0  0  1  0  2  0  0  0  0");
  EXPECT_EQ(s[5], "F:   2 12.0 12.0   1  0  0  0  0  0  0  0  0  0  0  0  2");
  EXPECT_EQ(s[7], "N:   0  0.0  0.0   0  0  0  0  0  0  0  0  0  0");
}

// With maximum 24 over 6 rows, each row stands for 4 counts. A fraction of a row up to 0.5 draws a
// half cell and a larger one draws a full cell. For example, 10 gives 2.5 rows, which is two full
// cells and a half, and 11 gives 2.75, which is three full cells. Past the maximum, the top row
// shows '^'.
TEST(IndicatorDiagram, Cells) {
  const DiagramSettings d;  // 6 rows, maximum 24
  const char F = d.full, H = d.half;
  struct Case {
    long long n;
    std::string rows;  // row 1 ... 6
  } cases[] = {
      {0, "      "},
      {1, std::string(1, H) + "     "},      // 0.25
      {2, std::string(1, H) + "     "},      // 0.5: below 0.5001
      {3, std::string(1, F) + "     "},      // 0.75
      {4, std::string(1, F) + "     "},      // 1.0: nothing dropped
      {10, std::string{F, F, H} + "   "},    // 2.5: two full and a half
      {11, std::string{F, F, F} + "   "},    // 2.75: three full
      {24, std::string(6, F)},
      {25, std::string(5, F) + "^"},         // over the maximum
  };
  for (const Case& c : cases) {
    std::string got;
    for (int z = 1; z <= 6; ++z) got += diagram_cell(c.n, z, d);
    EXPECT_EQ(got, c.rows) << c.n;
  }
  // The expectations fit three rows and a maximum of 10. 5 counts give 1.5 rows, so row 2 gets the
  // half cell, which is drawn blank here.
  const DiagramSettings star{10, 3, '*', ' '};
  EXPECT_EQ(diagram_cell(50, 3, star), '^');
  EXPECT_EQ(diagram_cell(5, 2, star), ' ');  // 1.5: the half cell is blank
  EXPECT_EQ(diagram_cell(5, 1, star), '*');
}

// The diagram gets 10 counts at L5 and 30 at F12. At 4 counts per row, 10 fills 2.5 rows, and 30
// exceeds the top at 24.
TEST(IndicatorDiagram, Lines) {
  Tallies t{};
  t[0].counts[5] = 10;
  t[3].counts[12] = 30;
  const DiagramSettings d;
  const std::vector<std::string> l = diagram_lines(t, d);
  ASSERT_EQ(l.size(), 1u + 1 + 6 + 2 + 2);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[2].substr(0, 5), " 24 \xB3");  // top row labelled with the maximum
  EXPECT_EQ(l[7].substr(0, 5), "  4 \xB3");
  // Every diagram row, from the top row through row 9, has the same width as the last.
  for (int i = 2; i <= 9; ++i) EXPECT_EQ(l[static_cast<std::size_t>(i)].size(), l[9].size()) << i;
  // L5: rows 1, 2 full and row 3 half; F12 over the maximum.
  const std::size_t l5 = 5 + 5, f12 = 5 + 3 * 11 + 12;
  // CP437 0xDB is the full block and 0xDC the lower half block. l[7] is the lowest row and l[5] is
  // the third.
  EXPECT_EQ(l[7][l5], '\xDB');
  EXPECT_EQ(l[5][l5], '\xDC');
  EXPECT_EQ(l[4][l5], ' ');
  EXPECT_EQ(l[2][f12], '^');
  EXPECT_EQ(l[3][f12], '\xDB');
}

// ZW_ARTAEHN compares names exactly, so letter case counts, and scores at most 49. "Carex acuta"
// and "Carex flava" agree in "Carex ", which scores 6. An empty name scores 0.
TEST(IndicatorMatching, Similarity) {
  EXPECT_EQ(ZW_ARTAEHN("Carex acuta", "Carex flava"), 6);
  EXPECT_EQ(ZW_ARTAEHN("Carex acuta", "carex acuta"), 0);  // exact comparison
  EXPECT_EQ(ZW_ARTAEHN("Poa annua", "Poa annua"), 49);     // at most 49 positions
  EXPECT_EQ(ZW_ARTAEHN("Poa", ""), 0);
  // The hint is padded to 11 characters and depends on how far the agreement reaches into the
  // name's words. When it reaches 18 in "Carex acuta ssp. x y", the hint is empty.
  EXPECT_EQ(agreement_hint("Carex acuta", 3), " Gattung?? ");
  EXPECT_EQ(agreement_hint("Carex acuta", 6), " Art??     ");
  EXPECT_EQ(agreement_hint("Carex acuta ssp. x", 13), " Unterart??");
  EXPECT_EQ(agreement_hint("Carex acuta ssp. x y", 18), "");
}

TEST(IndicatorMatching, WalkRules) {
  auto e = [](const char* name, char layer, const char* values) {
    // Names are padded to 50 characters, the same as the table entries they are matched against.
    return TableEntry{text::pad(name, 50), layer, values};
  };
  const TableEntry c = e("Poa annua", 'C', "1  1  1  1   1  1  ");
  const TableEntry d = e("Poa annua", 'D', "2  2  2  2   2  2  ");
  const TableEntry ee = e("Poa annua", 'E', "3  3  3  3   3  3  ");
  const TableEntry f = e("Poa annua", 'F', "4  4  4  4   4  4  ");
  const TableEntry a = e("Poa annua", 'A', "5  5  5  5   5  5  ");
  const TableEntry b = e("Poa annua", 'B', "6  6  6  6   6  6  ");
  const TableEntry all = e("Poa annua", ' ', "7  7  7  7   7  7  ");
  const TableEntry upper_d = e("POA ANNUA", 'D', "8  8  8  8   8  8  ");
  struct Case {
    const char* what;
    std::vector<TableEntry> group;
    bool ends;
    char wanted;
    int sch;
    Outcome outcome;
    std::size_t entry;
  } cases[] = {
      {"C and E, D wanted, best layer: C", {c, ee}, false, 'D', 2, Outcome::kAutoAssigned, 0},
      {"E and F, D wanted, best layer: E", {ee, f}, false, 'D', 2, Outcome::kAutoAssigned, 0},
      {"A and B, F wanted, ask: B", {a, b}, false, 'F', 1, Outcome::kAskLayer, 1},
      {"A and B, F wanted, best layer: B", {a, b}, false, 'F', 2, Outcome::kAutoAssigned, 1},
      {"A and B at the end, F wanted, ask: B", {a, b}, true, 'F', 1, Outcome::kAskLayer, 1},
      {"A and B at the end, best layer: B", {a, b}, true, 'F', 2, Outcome::kAutoAssigned, 1},
      {"C, D, E, D wanted", {c, d, ee}, false, 'D', 1, Outcome::kAssigned, 1},
      {"blank layer fits every layer", {all, c}, false, 'G', 1, Outcome::kAssigned, 0},
      {"blank layer wanted", {c}, false, ' ', 1, Outcome::kAskLayer, 0},
      {"other letter case, wanted layer", {a, upper_d}, false, 'D', 1, Outcome::kAssigned, 1},
      {"other letter case ends the walk", {a, upper_d}, false, 'F', 2, Outcome::kAutoAssigned, 0},
  };
  for (const Case& k : cases) {
    // `ends` tells whether the group closes the table. With 1 as the last argument, a missing
    // layer is asked for; with 2, the best layer is taken automatically.
    const WalkResult r = walk_species(k.group, k.ends, "Poa annua", k.wanted, k.sch);
    EXPECT_EQ(r.outcome, k.outcome) << k.what;
    EXPECT_EQ(r.entry, k.entry) << k.what;
  }
}

TEST(IndicatorProtocol, Entries) {
  // For assignment events, the entry's values and layer form a second protocol line. The skip
  // events produce only one line.
  const TableEntry r{text::pad("Poa annua", 50), 'C', "7  x  3  (5) 6  2  "};
  const std::string m = text::pad("Poa annua", 50);
  EXPECT_EQ(protocol_entry(Event::kAutoAssigned, 'D', "Poa annua", r),
            (std::vector<std::string>{"** autom. zugeordnet : D " + m, "   7  x  3  (5) 6  2   C " + m}));
  EXPECT_EQ(protocol_entry(Event::kAutoSkipped, 'F', "Poa annua"),
            (std::vector<std::string>{lit("** autom. übersprung.: F ") + m}));
  EXPECT_EQ(protocol_entry(Event::kManualSkipped, 'F', "Poa annua"),
            (std::vector<std::string>{lit("** manuell übersprun.: F ") + m}));
  EXPECT_EQ(protocol_entry(Event::kManualAssigned, 'F', "Poa annua", r)[0], "** manuell zugeordnet: F " + m);
  EXPECT_EQ(protocol_entry(Event::kManualDefined, 'F', "Poa annua", r)[1], "   7  x  3  (5) 6  2   C " + m);
}

// A null pair means the species was not found. A pair marked 'N' or blank means the species was
// not chosen. 'J' with a layer missing from `layers` means the layer was not chosen. Every counted
// tail ends in the line's weight.
TEST(IndicatorList, LineCases) {
  const AssignedPair assigned{"7  x  3  (5) 6  12 ", 'J'};
  const AssignedPair automatic{"2  2  2  2   2  2  ", 'j'};
  const AssignedPair skipped{"7  7  7  7   7  7  ", 'N'};
  const AssignedPair open{"                   ", ' '};
  const std::string layers = "F         ";
  const Weighting w = fixed_weighting();
  struct Case {
    const AssignedPair* pair;
    char layer;
    const char* cover;
    std::string tail;
    bool counted;
  } cases[] = {
      {nullptr, 'F', "1", " Fehler - nicht gefunden", false},
      {&skipped, 'F', "1", "Art nicht ausgew.", false},
      {&open, 'F', "1", "Art nicht ausgew.", false},
      {&assigned, 'A', "1", "Schicht n. ausgew.", false},
      {&assigned, 'F', "2b", "7  x  3  (5) 6  12   4", true},
      {&automatic, ' ', "5", "2  2  2  2   2  2   10", true},  // blank layer: always chosen
      {&automatic, 'F', "x", "2  2  2  2   2  2    0", true},  // weight 0 adds nothing
  };
  for (const Case& c : cases) {
    Tallies t{};
    EXPECT_EQ(evaluate_line(c.layer, c.cover, c.pair, w, layers, t), c.tail);
    long long total = 0;
    // A counted line shows up either in counts[0], for "x" values, or in anzahl.
    for (const Tally& x : t) total += x.counts[0] + x.anzahl;
    // Cover "x" weighs 0, so its line yields a tail but adds nothing.
    EXPECT_EQ(total > 0, c.counted && GEWICHT(w, c.cover) > 0) << c.tail;
  }
  Tallies t{};
  // Cover 2b weighs 4. Tally indices run L, T, K, F, R, N from 0, so L 7 adds 4 to anzahl and 28
  // to summe.
  evaluate_line('F', "2b", &assigned, w, layers, t);
  EXPECT_EQ(t[0].anzahl, 4);   // L 7
  EXPECT_EQ(t[0].summe, 28);
  EXPECT_EQ(t[1].counts[0], 4);  // T "x": column x only
  EXPECT_EQ(t[1].anzahl, 0);
  EXPECT_EQ(t[3].counts[5], 4);  // F "(5)"
  EXPECT_EQ(t[5].counts[0], 4);  // N 12 is above 9: "x"
  // species_line keeps only the first character of the cover and pads the name to 50.
  EXPECT_EQ(species_line('K', "2b", "Poa annua"), "K 2 " + text::pad("Poa annua", 50));
}

// The file uses CRLF line ends and writes one row per relevé, giving each count and a one-decimal
// mean for the six indicators. A count as wide as 1234567 fills its column entirely.
TEST(IndicatorMeansFile, Text) {
  ResultRow r;
  r.code = "BUCHE001";
  r.anzahl = {3, 0, 12, 1234567, 2, 1};
  r.mittel = {4.3, 0, 5.5, 11.2, 7, 9};
  const std::string s = means_file_text("DEMO.O5O Demo", "Zwerte94.o5z", "Titel", "2026.12.13",
                                        "08:00:00", "  r: 1", {r});
  const std::string expected =
      "Datei : DEMO.O5O Demo\r\n"
      "Zeigerwerte: Zwerte94.o5z Titel\r\n"
      "Erstellt am 2026.12.13 um 08:00:00\r\n"
      "\r\n"
      "n  .. Anzahl der in die Berechnung mit einbezogener Werte\r\n"
      "Mw .. Arithmetischer Mittelwert\r\n"
      "Gewichtung:   r: 1\r\n"
      "\r\n"
      "Aufnahme-         L           T           K            F           R           N\r\n"
      "nummer           n Mw        n Mw        n Mw        n  Mw        n Mw        n Mw\r\n" +
      std::string(82, '-') + "\r\n" +
      "BUCHE001 :       3 4.3       0 0.0      12 5.5 1234567 11.2       2 7.0       1 9.0\r\n";
  EXPECT_EQ(s, expected);
  // The headings stand over their columns.
  const std::size_t data = expected.rfind("BUCHE001");
  const std::size_t heading = expected.find("nummer");
  // Offset 17 holds the last digit of the first count in the data row, and the "n" heading sits
  // above it. "Mw" stands over the mean two columns further on.
  EXPECT_EQ(expected[data + 17], '3');
  EXPECT_EQ(expected[heading + 17], 'n');
  EXPECT_EQ(expected.substr(heading + 19, 2), "Mw");
}

}  // namespace
}  // namespace orvex::indicator
