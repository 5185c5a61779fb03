// The Cornell writers: line layout, the cover transformation, labels, the
// widened fields of numbers that do not fit, and the header-data file.
#include "export/cornell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvex::exports {
namespace {

// Gives the raw table its species codes from the first eight characters of the name, padded with
// underscores ("Poa" gives "Poa_____"), and maps layer B to user layer b and every other layer to
// k.
RawTableHooks hooks() {
  RawTableHooks h;
  h.species_code = [](const std::string& name) {
    std::string c = name.substr(0, 8);
    c.resize(8, '_');
    return c;
  };
  h.user_layer = [](char letter) { return letter == 'B' ? 'b' : 'k'; };
  return h;
}

// The lines of a file (CR LF removed); the end-of-file byte must follow
// the last line.
std::vector<std::string> lines_of(const std::string& bytes) {
  // The file must end in the end-of-file byte 0x1A; the loop below stops one byte short of the
  // end, so that byte is never read as a line.
  EXPECT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.back(), '\x1a');
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos + 1 < bytes.size()) {
    const size_t e = bytes.find("\r\n", pos);
    EXPECT_NE(e, std::string::npos);
    if (e == std::string::npos) break;
    out.push_back(bytes.substr(pos, e - pos));
    pos = e + 2;
  }
  return out;
}

// sp(12) is "Herb0012": exactly the eight characters the species code takes.
std::string sp(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "Herb%04d", i);
  return b;
}

// Codes are matched in order and case-sensitively: "2M" is not "2m" and falls to the plain "2"
// (5), "R" matches nothing (0), and "2a3" is taken as "2a".
TEST(CornellTransform, FirstMatchingCodeCaseSensitive) {
  const CoverTransform t;
  const std::pair<const char*, double> cases[] = {
      {"r   ", 1}, {"+   ", 2}, {"1   ", 3}, {"2m  ", 4}, {"2a  ", 5}, {"2b  ", 6}, {"2   ", 5},
      {"3   ", 7}, {"4   ", 8}, {"5   ", 9}, {"2M  ", 5}, {"R   ", 0}, {"x   ", 0}, {"    ", 0}, {"2a3 ", 5}};
  for (const auto& [cover, value] : cases) EXPECT_EQ(CEPKONV(cover, t), value) << cover;
  // leading_number reads only the digits and point at the start after blanks, so " 12a" gives 12
  // and a text with no number, such as "+" or "ab", gives 0.
  const std::pair<const char*, double> numbers[] = {{"100 ", 100}, {" 12a", 12}, {"2.5 ", 2.5}, {"+   ", 0}, {"ab  ", 0}};
  for (const auto& [text, value] : numbers) EXPECT_EQ(leading_number(text), value) << text;
}

TEST(CornellHerbiesFile, TwinspanLayoutLabelsAndExclusion) {
  // Relevé 1: 15 species; relevé 2: only an excluded species; relevé 3:
  // species 12 with cover 2b, and a species in layers F and B.
  std::vector<ReleveValues> rel(3);
  rel[0].code = "ab___001";
  for (int i = 1; i <= 15; ++i) rel[0].lines.push_back({sp(i), 'F', i == 1 ? "2a" : "+", i == 1 ? "3" : "", ""});
  rel[1].code = "AB___002";
  rel[1].lines.push_back({"Zonly", 'F', "5", "", ""});
  rel[2].code = "AB___003";
  rel[2].lines.push_back({sp(12), 'F', "2b", "", ""});
  rel[2].lines.push_back({sp(1), 'B', "r", "", ""});
  // The excluded species is toggled and the table renumbered before writing; relevé 2 then has no
  // data line but keeps its label.
  RawTable t = build_raw_table(rel, hooks());
  for (size_t r = 0; r < t.row_count(); ++r)
    if (t.row(r).ARTNAME == "Zonly") t.toggle_excluded(r);
  t.renumber();

  CornellOptions o;
  o.title = "Titel der Datei" + std::string(5, ' ');
  const std::string bytes = cornell_species_file(t, o);
  const std::vector<std::string> l = lines_of(bytes);
  // Herbies numbers: Herb0001/B 1, Herb0001/F 2, Herb0002 3, ... Herb0015 16.
  const std::vector<std::string> expected = {
      "Titel der Datei     ",
      "(I3,1X,7(1X,I3,1X,F5.2))" + std::string(45, ' ') + "7",
      "  1    2  5.00   3  2.00   4  2.00   5  2.00   6  2.00   7  2.00   8  2.00",
      "  1    9  2.00  10  2.00  11  2.00  12  2.00  13  2.00  14  2.00  15  2.00",
      "  1   16  2.00",
      "  3   13  6.00   1  1.00",
      "00000",
      "Herb000bHerb0001Herb0002Herb0003Herb0004Herb0005Herb0006Herb0007Herb0008Herb0009",
      "Herb0010Herb0011Herb0012Herb0013Herb0014Herb0015",
      "AB___001AB___002AB___003",
  };
  EXPECT_EQ(l, expected);
  EXPECT_EQ(l[1].size(), 70u);
  // Writing the file leaves the table in alphabetical row order.
  EXPECT_EQ(t.current_order(), RowOrder::kAlphabetical);

  // CANOCO puts the format line alone and the pair count on a line of its own.
  o.variant = CornellVariant::kCanoco;
  const std::vector<std::string> c = lines_of(cornell_species_file(t, o));
  EXPECT_EQ(c[1], "(I3,1X,7(1X,I3,1X,F5.2))");
  EXPECT_EQ(c[2], "    7");
  EXPECT_EQ(c[3], expected[2]);

  // VTAB gives the relevé number eight columns and drops the separating blanks: 24 + 45 + 1 and 15
  // + 54 + 1 both make 70.
  o.variant = CornellVariant::kVtab;
  const std::vector<std::string> v = lines_of(cornell_species_file(t, o));
  EXPECT_EQ(v[1], "(I8,7(I3,F7.2))" + std::string(54, ' ') + "7");
  EXPECT_EQ(v[5], "       3 13   6.00  1   1.00");
}

TEST(CornellHerbiesFile, NumbersThatDoNotFitWidenTheirFields) {
  // A blank cover scale writes the leading number: 100 needs F6.2.
  std::vector<ReleveValues> rel(1);
  rel[0].code = "A0000001";
  rel[0].lines = {{"Poa annua", 'F', "100", "", ""}, {"Poa trivialis", 'F', "5", "", ""}};
  RawTable t = build_raw_table(rel, hooks());
  CornellOptions o;
  o.title = "T";
  // Without the transformation the cover text's leading number is written as it stands, so 100
  // becomes 100.00, six characters, and F5.2 widens to F6.2.
  o.transform = false;
  std::vector<std::string> l = lines_of(cornell_species_file(t, o));
  EXPECT_EQ(l[1], "(I3,1X,7(1X,I3,1X,F6.2))" + std::string(45, ' ') + "7");
  EXPECT_EQ(l[2], "  1    1 100.00   2   5.00");
  // VTAB's F7.2 holds 100.00: the classic layout stays.
  o.variant = CornellVariant::kVtab;
  l = lines_of(cornell_species_file(t, o));
  EXPECT_EQ(l[1], "(I8,7(I3,F7.2))" + std::string(54, ' ') + "7");
  EXPECT_EQ(l[2], "       1  1 100.00  2   5.00");

  // 1,000 relevés and 1,000 species: I4 for both.
  std::vector<ReleveValues> many(1000);
  for (int i = 0; i < 1000; ++i) {
    many[static_cast<size_t>(i)].code = "R" + std::to_string(1000000 + i);
    many[static_cast<size_t>(i)].lines = {{sp(i), 'F', "1", "", ""}};
  }
  RawTable m = build_raw_table(many, hooks());
  CornellOptions mo;
  mo.title = "T";
  l = lines_of(cornell_species_file(m, mo));
  EXPECT_EQ(l[1], "(I4,1X,7(1X,I4,1X,F5.2))" + std::string(45, ' ') + "7");
  EXPECT_EQ(l[2], "   1     1  3.00");
  EXPECT_EQ(l[1001], "1000  1000  3.00");
  mo.variant = CornellVariant::kVtab;
  l = lines_of(cornell_species_file(m, mo));
  EXPECT_EQ(l[1], "(I8,7(I4,F7.2))" + std::string(54, ' ') + "7");
  EXPECT_EQ(l[1001], "    10001000   3.00");
}

// With its one relevé not included, only the title, the format line and the 00000 terminator are
// written.
TEST(CornellHerbiesFile, NoIncludedRelevesWritesTheFixedLinesOnly) {
  RawTable t = build_raw_table({{"A0000001", true, {{"Poa", 'F', "1", "", ""}}}}, hooks());
  CornellOptions o;
  o.title = "T";
  const std::vector<std::string> l = lines_of(cornell_species_file(t, o));
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[2], "00000");
}

TEST(CornellHeaderFile, FormatLineValuesCodesAndLabels) {
  const std::vector<CornellHeaderField> fields = {
      {"HOEHE", 'N', 6, 2, "Hoehe     "}, {"EXPO", 'C', 3, 0, "exp       "}, {"NEIG", 'N', 2, 0, "Neig      "}};
  const std::vector<std::vector<std::string>> values = {{" 12.50", "SW ", " 5"}, {"  3.00", "N  ", "10"}};
  // The title line is followed by the trimmed labels joined by commas; N fields with decimals
  // become F with the width right-aligned in three characters, C fields become A, and N fields
  // without decimals become I. The label line gives each label in upper case, padded to ten
  // characters.
  const std::string bytes = cornell_header_file("Titel ", fields, values, {"ab___001", "AB___002"});
  const std::vector<std::string> expected = {
      "Titel Hoehe,exp,Neig",
      "(I3,1X,F  6.2,A3,I2)",
      "    3",
      "  1  12.50SW  5",
      "  2   3.00N  10",
      "00000",
      "HOEHE     EXP       NEIG      ",
      "AB___001AB___002",
  };
  EXPECT_EQ(lines_of(bytes), expected);
}

// Labels are cut into lines of 80 characters, each ended by CR LF; an empty text gives no line at
// all.
TEST(CornellLabels, EightyCharactersALine) {
  EXPECT_EQ(label_lines(std::string(88, 'a')), std::string(80, 'a') + "\r\n" + std::string(8, 'a') + "\r\n");
  EXPECT_EQ(label_lines(""), "");
}

}  // namespace
}  // namespace orvex::exports
