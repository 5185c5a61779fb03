// SYN-TAX: the digit transformation of a cell and the three files.
#include "export/syntax.h"

#include <gtest/gtest.h>

#include "export/format_test_data.h"

namespace orvex::exports {
namespace {

using namespace testdata;

// The cell's leading characters choose the digit, right-aligned in two places. Leading blanks are
// skipped (" 2a " gives 5), "2M" counts as a plain 2 because only a lower-case m after the 2 gives
// 4, upper-case "R" gives 0 while "r" gives 1, and "10" gives 3 like "1". Empty or unknown cells
// give 0.
TEST(Syntax, CellDigitsByLeadingCharacters) {
  const SyntaxDigits d;
  const struct {
    const char* cell;
    const char* out;
  } cases[] = {
      {"2m3", " 4"}, {"+", " 2"},  {"R", " 0"},   {"x", " 0"},  {"", " 0"},   {"    ", " 0"},
      {"2a2", " 5"}, {"2b", " 6"}, {"2", " 5"},   {"2M", " 5"}, {"r", " 1"},  {"r1", " 1"},
      {"1", " 3"},   {"3", " 7"},  {"4", " 8"},   {"5", " 9"},  {" 2a ", " 5"}, {"10", " 3"},
  };
  for (const auto& c : cases) EXPECT_EQ(SYNTKONV(c.cell, d), c.out) << '"' << c.cell << '"';

  // Edited digits replace the defaults for their own case only, so "2" still gives 5.
  SyntaxDigits edited;
  edited.digit[SyntaxDigits::D_2A] = '7';
  edited.digit[SyntaxDigits::D_R] = '0';
  EXPECT_EQ(SYNTKONV("2a", edited), " 7");
  EXPECT_EQ(SYNTKONV("2", edited), " 5");
  EXPECT_EQ(SYNTKONV("r", edited), " 0");
}

TEST(Syntax, TableLinesAreTwiceTheReleveCountAndMatchTheLabels) {
  // 25 relevés; "Carex flava" only in the first, in two layers; one row excluded.
  std::vector<ReleveValues> rel = releves_with(25, {"Poa annua", "Achillea millefolium"});
  rel[0].lines.push_back({"Carex flava", 'B', "2m3", "", ""});
  rel[0].lines.push_back({"Carex flava", 'F', "+", "", ""});
  rel[1].lines[0].deck = "2a";
  rel[3].excluded = true;
  // Relevé 4 is excluded, which leaves 24 columns. The Achillea row is excluded and renumbered
  // away, which leaves three rows.
  RawTable t = table_of(rel);
  t.set_excluded(row_of(t, "Achillea millefolium", 'F'), true);
  t.renumber();

  const SyntaxFiles f = syntax_files(t, SyntaxDigits());
  const auto lines = lines_of(f.table);
  ASSERT_EQ(lines.size(), 3u);  // Carex B, Carex F, Poa F
  // Each included relevé gives a two-place digit, so each table line has 48 characters.
  for (const std::string& l : lines) EXPECT_EQ(l.size(), 48u);  // 24 included relevés
  EXPECT_EQ(lines[0].substr(0, 6), " 4 0 0");
  EXPECT_EQ(lines[1].substr(0, 6), " 2 0 0");
  // Poa's "2a" in relevé 2 gives 5, and its "1" elsewhere gives 3.
  EXPECT_EQ(lines[2].substr(0, 6), " 3 5 3");
  // The adjacent literals make one line. Row labels are eight characters each, and the B-layer
  // Carex label ends in the user code "b".
  EXPECT_EQ(lines_of(f.row_labels), std::vector<std::string>{"Carefla" "b" "Careflav" "Poa_annu"});
  EXPECT_EQ(f.species, 3);
  EXPECT_EQ(f.releves, 24);
  const auto cols = lines_of(f.column_labels);
  ASSERT_EQ(cols.size(), 3u);
  // Column labels are eight characters, ten to a line, so 24 relevés give lines of 10, 10 and 4
  // codes; the last line has 32 characters.
  EXPECT_EQ(cols[0], "R______1R______2R______3R______5R______6R______7R______8R______9R_____10R_____11");
  EXPECT_EQ(cols[2].size(), 32u);
}

// Ten eight-character row labels fill one 80-character line: 23 species give 80, 80 and 24
// characters, and no species give no lines at all.
TEST(Syntax, LabelLinesOfEightyCharacters) {
  const struct {
    size_t species;
    std::vector<size_t> lengths;
  } cases[] = {{23, {80, 80, 24}}, {10, {80}}, {11, {80, 8}}, {1, {8}}, {0, {}}};
  for (const auto& c : cases) {
    std::vector<std::string> names;
    for (size_t i = 0; i < c.species; ++i) names.push_back("Species s" + std::to_string(100 + i));
    const SyntaxFiles f = syntax_files(table_of(releves_with(1, names)), SyntaxDigits());
    std::vector<size_t> lengths;
    for (const std::string& l : lines_of(f.row_labels)) lengths.push_back(l.size());
    EXPECT_EQ(lengths, c.lengths) << c.species << " species";
    EXPECT_EQ(lines_of(f.table).size(), c.species);
  }
}

}  // namespace
}  // namespace orvex::exports
