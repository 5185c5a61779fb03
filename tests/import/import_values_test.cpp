// The computing parts of the imports, called directly: the delimited-text
// reader, the relevé codes and their checks, the predecessor analysis and
// the matrix columns, layers and lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/csv_reader.h"
#include "import/import_codes.h"
#include "import/matrix.h"
#include "import/predecessor_analysis.h"
#include "platform/cp437.h"
#include "store/dbf_table.h"

namespace orvex::import {
namespace {

using cp437::lit;
using Rows = std::vector<std::vector<std::string>>;

// ------------------------------------------------------------ CSV reader

TEST(CsvReader, ReadsWhatSpreadsheetsWrite) {
  // Each case pairs raw file bytes with the separator the reader must choose and the rows it must
  // give after unquoting, trimming and recoding.
  struct Case {
    const char* what;
    std::string bytes;
    char separator;
    Rows rows;
  };
  // The two-byte UTF-8 sequences are written as escapes, so the test source's own encoding cannot
  // alter them.
  const std::string ae_utf8 = "\xC3\xA4", ue_utf8 = "\xC3\xBC", ss_utf8 = "\xC3\x9F";
  const std::vector<Case> cases = {
      {"comma, quotes, empty cells, LF", "\"\",\"\",1,2\n\"Poa annua\",\"F\",1,\n", ',',
       {{"", "", "1", "2"}, {"Poa annua", "F", "1", ""}}},
      {"semicolon from the first line, CR LF", "\"\";\"\";1;2\r\nPoa annua;F;2,5;+\r\n", ';',
       {{"", "", "1", "2"}, {"Poa annua", "F", "2,5", "+"}}},
      {"byte-order mark, last line without end", "\xEF\xBB\xBF;;1\r\nX;F;r", ';',
       {{"", "", "1"}, {"X", "F", "r"}}},
      {"bare CR line ends, blanks around plain values", "a , b\r c,d\r", ',',
       {{"a", "b"}, {"c", "d"}}},
      {"doubled quote, separator and line break inside quotes",
       "\"Carex \"\"agg.\"\", s.l.\",\"F\"\n\"two\nlines\",K\n", ',',
       {{"Carex \"agg.\", s.l.", "F"}, {"two lines", "K"}}},
      {"empty lines left out, reading stops at byte 26", "a,b\n\n\nc,d\n\x1A" "e,f\n", ',',
       {{"a", "b"}, {"c", "d"}}},
      {"UTF-8 umlauts", "Gr" + ae_utf8 + "ser;Kr" + ue_utf8 + "ppel;Stra" + ss_utf8 + "e\n", ';',
       {{lit("Gräser"), lit("Krüppel"), lit("Straße")}}},
      {"Windows-1252 umlauts and quotes", "Gr\xE4ser;\x93M\xFChle\x94;Stra\xDF" "e\n", ';',
       {{lit("Gräser"), lit("\"Mühle\""), lit("Straße")}}},
      {"code page 437 umlauts pass unchanged", "Gr\x84ser,M\x81hle,Stra\xE1" "e\n", ',',
       {{lit("Gräser"), lit("Mühle"), lit("Straße")}}},
      {"trailing separator gives an empty last cell", "a;b;\n", ';', {{"a", "b", ""}}},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE puts the case name on every failure inside this loop, since all cases share one
    // pair of checks.
    SCOPED_TRACE(c.what);
    // The reader returns both the separator and the rows. The second case shows the separator is
    // taken from the first line: ';' wins even though the later cell "2,5" holds a comma.
    const CsvText t = read_csv(c.bytes);
    EXPECT_EQ(t.separator, c.separator);
    EXPECT_EQ(t.rows, c.rows);
  }
}

TEST(CsvReader, TellsTheEncodings) {
  EXPECT_EQ(detect_encoding("plain"), TextEncoding::kAscii);
  EXPECT_EQ(detect_encoding("Gr\xC3\xA4ser"), TextEncoding::kUtf8);
  EXPECT_EQ(detect_encoding("Gr\xE4ser"), TextEncoding::kWindows1252);
  EXPECT_EQ(detect_encoding("Gr\x84ser \xE1"), TextEncoding::kCp437);
  // A lone continuation byte is no UTF-8.
  EXPECT_EQ(detect_encoding("\xA0x"), TextEncoding::kWindows1252);
  // A byte the conversion has no counterpart for comes back as '?'.
  EXPECT_EQ(cp1252_to_cp437(0xE4), 0x84);
  EXPECT_EQ(cp1252_to_cp437(0x81), '?');
}

// ------------------------------------------------------------ codes

TEST(ImportCodes, PredecessorCodes) {
  struct Case {
    const char* project;
    long long number;
    const char* code;
  };
  // Predecessor codes are the project padded to four characters with blanks, then the number
  // right-aligned in four places with '_' fill. A longer number keeps only its last four digits:
  // 12345 gives "2345". "AB" with 5 gives "AB  ___5".
  for (const Case& c : std::vector<Case>{{"ABCD", 7, "ABCD___7"},
                                         {"AUFN", 12, "AUFN__12"},
                                         {"AUFN", 1234, "AUFN1234"},
                                         {"AUFN", 12345, "AUFN2345"},
                                         {"AB", 5, "AB  ___5"}})
    EXPECT_EQ(predecessor_code(c.project, c.number), c.code) << c.project << " " << c.number;
  // The plain number text uses blank fill instead of '_'.
  EXPECT_EQ(predecessor_number_text(5), "   5");
}

TEST(ImportCodes, MatrixCodesAndTheirChecks) {
  // The code is the trimmed header with an 'A' in front, cut to eight characters: "123456789"
  // gives "A1234567".
  EXPECT_EQ(matrix_code(" 12 "), "A12");
  EXPECT_EQ(matrix_code("123456789"), "A1234567");
  // Lookups ignore case, so "proj_001" is found as "PROJ_001". has_prefix holds for "A1" because
  // "A12     " starts with it.
  const ExistingCodes existing({"A12     ", "proj_001"});
  EXPECT_TRUE(existing.has("PROJ_001"));
  EXPECT_TRUE(existing.has_prefix("A1"));
  EXPECT_FALSE(existing.has_prefix("A2"));

  const std::vector<std::string> codes = {"A1",       "A2",      "A3",     "a2",
                                          "A12.5",    "APlot 3", "A1234567", "A1234567",
                                          "PROJ_001", "A7"};
  const std::vector<ColumnCheck> got = check_matrix_codes(codes, existing);
  ASSERT_EQ(got.size(), codes.size());
  // "A1" counts as existing only through the stored "A12". "a2" repeats "A2" regardless of case. A
  // dot or a blank breaks the code rules.
  const std::vector<CodeFault> want = {
      CodeFault::kExists,     CodeFault::kNone,       CodeFault::kNone, CodeFault::kTwice,
      CodeFault::kCharacters, CodeFault::kCharacters, CodeFault::kNone, CodeFault::kTwice,
      CodeFault::kExists,     CodeFault::kNone};
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(got[i].fault, want[i]) << codes[i];
  // other_column is the 1-based column of the earlier twin: index 3 repeats index 1, giving 2, and
  // index 7 repeats index 6, giving 7.
  EXPECT_EQ(got[3].other_column, 2);
  EXPECT_EQ(got[7].other_column, 7);
}

// ------------------------------------------------------------ predecessor

PredecessorRecord rec(long long n, const char* genus, const char* epithet, const char* layer,
                      const char* cover) {
  // Fields are in the order number, genus, epithet, layer, cover.
  return {n, genus, epithet, layer, cover};
}

TEST(PredecessorAnalysis, FindsEveryConflictKind) {
  const ExistingCodes none({});
  // Number 5 interrupted by 6.
  {
    // Number 5 comes back after 6 has begun, so it counts as repeated even though its two lines
    // differ.
    const PredecessorAnalysis a = analyse_predecessor(
        {rec(5, "Poa", "annua", "K", "1"), rec(6, "Poa", "annua", "K", "1"),
         rec(5, "Poa", "trivialis", "K", "2")},
        "ABCD", none, "");
    EXPECT_EQ(a.repeated, 1);
    EXPECT_EQ(a.conflicts, "   5, ");
    // seen lists each number once, padded to four places, with a comma after each.
    EXPECT_EQ(a.seen, "   5,   6,");
    // stop() gives the first reason to stop: 1 for repeated numbers here, 2 for existing codes, 3
    // for bad codes, 4 for covers outside the scale.
    EXPECT_EQ(a.stop(), 1);
  }
  // A code the file set has, a code breaking the rules, and scales.
  {
    const PredecessorAnalysis a = analyse_predecessor(
        {rec(7, "Poa", "annua", "K", "2"), rec(8, "Poa", "annua", "K", "2a ")},
        "ABCD", ExistingCodes({"abcd___7"}), " r + 1 2m 3");
    EXPECT_EQ(a.existing, 1);
    EXPECT_EQ(a.conflicts, "ABCD___7, ");
    // Covers are collected once each, each with a leading blank and with trailing blanks dropped,
    // so "2a " becomes " 2a".
    EXPECT_EQ(a.covers, " 2 2a");
    // " 2" is a piece of " 2m"; " 2a" is not.
    EXPECT_EQ(a.covers_outside, 1);
    // Both an existing code and an out-of-scale cover occur here, and the existing code decides
    // the result.
    EXPECT_EQ(a.stop(), 2);
  }
  {
    const PredecessorAnalysis a =
        analyse_predecessor({rec(-1, "Poa", "annua", "K", "1")}, "1BC_", none, "");
    EXPECT_EQ(a.bad_codes, 1);
    EXPECT_EQ(a.invalid, "1BC___-1, ");
    EXPECT_EQ(a.stop(), 3);
  }
  {
    // Cover 9 is not in the scale " 1 2". It is the only problem, so stop() gives 4.
    const PredecessorAnalysis a =
        analyse_predecessor({rec(1, "Poa", "annua", "K", "9")}, "ABCD", none, " 1 2");
    EXPECT_EQ(a.stop(), 4);
  }
}

TEST(PredecessorAnalysis, GroupsLayersAndNames) {
  const PredecessorAnalysis a = analyse_predecessor(
      {rec(7, "Acer", "campestre", "B", "1"), rec(7, "Poa", "annua", "K", "+"),
       rec(8, "Acer", "campestre", "M", "2"), rec(8, "Hedera", "helix", "K", "1")},
      "ABCD", ExistingCodes({}), "");
  // Lines are grouped by relevé number. first is the index of a group's first record: number 8
  // starts at record 2.
  ASSERT_EQ(a.groups.size(), 2u);
  EXPECT_EQ(a.groups[0].code, "ABCD___7");
  EXPECT_EQ(a.groups[0].count, 2u);
  EXPECT_EQ(a.groups[1].first, 2u);
  EXPECT_EQ(a.layers, (std::vector<std::string>{"B", "K", "M"}));
  EXPECT_EQ(a.stop(), 0);
  // An empty table yields no groups at all.
  EXPECT_TRUE(analyse_predecessor({}, "ABCD", ExistingCodes({}), "").groups.empty());

  // Both parts are trimmed and joined with one blank; an empty genus leaves the epithet alone.
  EXPECT_EQ(predecessor_species_name("Carex   ", "flava agg.  "), "Carex flava agg.");
  EXPECT_EQ(predecessor_species_name("", "Moos"), "Moos");
  EXPECT_EQ(layer_letter_of_description("F .. Krautschicht    "), 'F');

  const store::RecordLayout l =
      store::make_layout({{"aufn", 'N', 4, 0}, {"Art", 'C', 16, 0}, {"STR", 'C', 1, 0}});
  // Field names match regardless of case, so "aufn" and "Art" count as present; only the two
  // absent names are reported.
  EXPECT_EQ(missing_predecessor_fields(l), (std::vector<std::string>{"GATTUNG", "BRBL"}));
}

// ------------------------------------------------------------ matrix

TEST(Matrix, ColumnsEndAtAnEmptyHeaderOrTheLastField) {
  const std::vector<std::string> names = {"ARTNAME", "STR", "A1", "A2", "a3", "A4", "A6"};
  // Columns start after ARTNAME and STR. A header of only blanks ends them, so "  " at index 5
  // cuts the list to 2, 3, 4.
  EXPECT_EQ(matrix_columns(names, {"", "", "1", "2", "3", "  ", "6"}), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(matrix_columns(names, {"", "", "1", "2", "3", "4", "6"}), (std::vector<int>{2, 3, 4, 5}));
  // With no field after the first two, there are no relevé columns.
  EXPECT_TRUE(matrix_columns({"ARTNAME", "STR"}, {"", ""}).empty());
}

TEST(Matrix, CellsLayersAndLines) {
  // Blank cells and cells starting with '.' after blanks are absent, as " .5" shows.
  for (const char* absent : {"", "   ", ".", " .5", "."}) EXPECT_TRUE(cell_absent(absent)) << absent;
  for (const char* present : {"+", " r ", "2m"}) EXPECT_FALSE(cell_absent(present)) << present;

  Matrix m;
  m.codes = {"A1", "A2"};
  m.rows = {{2, "Lamium album", "F", {"+", " . "}},
            {3, "Urtica dioica", " ", {" 1 ", ""}},
            {4, "Poa annua", "f", {"", "3"}},
            {5, "Moos", "K", {"", ""}}};
  // Column 0 gives the two rows with a present cell. The cover is trimmed, so " 1 " becomes "1".
  const std::vector<MatrixLine> first = matrix_lines(m, 0);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[1].row->name, "Urtica dioica");
  EXPECT_EQ(first[1].cover, "1");
  // Column 1 keeps only "3"; " . " and "" give no line.
  EXPECT_EQ(matrix_lines(m, 1).size(), 1u);

  // Row 3's blank layer passes, but row 4's lowercase "f" does not.
  const MatrixRow* bad = first_bad_layer(m.rows);
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->recno, 4u);
  m.rows[2].layer = "F";
  // After row 4 is repaired, "K" in row 5 is the next layer refused, while "J" below is accepted.
  EXPECT_EQ(first_bad_layer(m.rows)->recno, 5u);
  m.rows[3].layer = "J";
  EXPECT_EQ(first_bad_layer(m.rows), nullptr);
}

TEST(Matrix, WorkTableMadeForTheText) {
  CsvText t;
  t.rows = {{"", "", "1", "123456"}, {"Poa annua", "F", "2a", ""}, {"X", "FF", "1", "+", "extra"}};
  // The field count follows the longest row: its fifth cell adds A3. Widths follow the cells: "FF"
  // makes the layer field 2 wide, and "123456" makes its column 6 wide.
  const std::vector<store::FieldSpec> f = csv_work_fields(t);
  ASSERT_EQ(f.size(), 5u);
  EXPECT_EQ(f[0].name, "ARTNAME");
  EXPECT_EQ(f[0].width, 50);
  EXPECT_EQ(f[1].width, 2);
  EXPECT_EQ(f[2].name, "A1");
  EXPECT_EQ(f[2].width, 4);
  EXPECT_EQ(f[3].width, 6);
  EXPECT_EQ(f[4].name, "A3");
}

}  // namespace
}  // namespace orvex::import
