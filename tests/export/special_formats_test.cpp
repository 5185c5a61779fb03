// TAB/ESPRESSO, MULVA-5 and VEGI written from small raw tables.
#include <gtest/gtest.h>

#include "export/format_test_data.h"
#include "export/mulva.h"
#include "export/tab_espresso.h"
#include "export/vegi.h"

namespace orvex::exports {
namespace {

using namespace testdata;

// ------------------------------------------------------------ TAB/ESPRESSO

TEST(TabEspresso, LabelsOfHerbAndOtherLayers) {
  // tab_label splits the eight-letter SPCODE1 into four letters, a dot and four letters, then adds
  // " !". For a layer other than F, the user code STR1 replaces the last letter, so "alba" becomes
  // "albb". tab_name_label has a blank where tab_label has " !".
  RawRow herb;
  herb.SPCODE1 = "Abiealba";
  herb.STR = 'F';
  herb.STR1 = 'K';
  RawRow tree = herb;
  tree.STR = 'B';
  tree.STR1 = 'b';
  EXPECT_EQ(tab_label(herb), "Abie.alba !");
  EXPECT_EQ(tab_label(tree), "Abie.albb !");
  EXPECT_EQ(tab_name_label(tree), "Abie.albb ");
}

// Thirteen relevés with relevé 5 excluded give 12 columns. counts holds one line count per column.
TEST(TabEspresso, HeaderOfTwelveRelevesCellsAndNumbers) {
  std::vector<ReleveValues> rel = releves_with(13, {"Poa annua"});
  rel[0].lines.push_back({"Abies alba", 'B', "2a", "3", ""});
  rel[4].excluded = true;  // no column, no number
  RawTable t = table_of(rel);
  std::vector<long> counts(12, 1);
  counts[0] = 7;
  counts[1] = 23;
  counts[11] = 999;
  const auto lines = lines_of(tab_table_text(t, counts));
  // There are 4 head lines and 7 label lines (four for the counts, two for the column numbers, one
  // of underscores), one line per row, and a closing line for each of the 12 columns.
  ASSERT_EQ(lines.size(), 4u + 7u + 2u + 12u);
  EXPECT_EQ(lines[0], "9");  // ANZART + 7
  EXPECT_EQ(lines[1], "12");
  EXPECT_EQ(lines[2], "1,0");
  EXPECT_EQ(lines[3], "0,1,0");
  // The counts stand vertically, one digit per line and aligned to the top: 7 fills one line, 23
  // puts "2" over "3", and 999 fills three lines. The fourth count line stays blank here.
  EXPECT_EQ(lines[4], "Datenzahl !721111111119");
  EXPECT_EQ(lines[5], "!         ! 3         9");
  EXPECT_EQ(lines[6], "!         !           9");
  EXPECT_EQ(lines[7], "!         !            ");
  // Column numbers stand vertically in the same way, so 10, 11 and 12 put "1" over "0", "1" and
  // "2".
  EXPECT_EQ(lines[8], "Aufnahme- !123456789111");
  EXPECT_EQ(lines[9], "Nummer    !         012");
  EXPECT_EQ(lines[10], "__________!____________");
  // Order 2: layer B before F.
  EXPECT_EQ(lines[11], "Abie.albb !2...........");
  // Abies's cell "2a3" shows only its leading "2", and a column without a value shows ".".
  EXPECT_EQ(lines[12], "Poa_.annu !111111111111");
  // The closing lines number the columns from 1 to 12.
  EXPECT_EQ(lines[13], "1");
  EXPECT_EQ(lines[24], "12");
}

// With no rows the first line is 0 + 7. Zero counts are written as "0", and both columns still get
// their number and closing line.
TEST(TabEspresso, EmptyTableKeepsHeaderAndNumbers) {
  const RawTable t = table_of(releves_with(2, {}));
  EXPECT_EQ(tab_table_text(t, {0, 0}),
            "7\r\n2\r\n1,0\r\n0,1,0\r\nDatenzahl !00\r\n!         !  \r\n!         !  \r\n!         !  \r\n"
            "Aufnahme- !12\r\nNummer    !  \r\n__________!__\r\n1\r\n2\r\n");
}

// Three places hold up to 999, so 999 columns with count 999 pass. 1000 columns are refused, and
// so is one count of 1000, whose first message line names relevé R______2 and the count.
TEST(TabEspresso, RefusesWhatThreePlacesCannotHold) {
  EXPECT_FALSE(tab_refusal(table_of(releves_with(999, {"Poa annua"})), std::vector<long>(999, 999)));
  EXPECT_TRUE(tab_refusal(table_of(releves_with(1000, {"Poa annua"})), std::vector<long>(1000, 1)));
  std::vector<long> counts(3, 5);
  counts[1] = 1000;
  const auto refusal = tab_refusal(table_of(releves_with(3, {"Poa annua"})), counts);
  ASSERT_TRUE(refusal);
  EXPECT_EQ((*refusal)[0], "Aufnahme R______2 hat 1000 Datenzeilen,");
}

// tab_line_counts reads the padded datenzahl text of each included relevé and skips excluded
// relevé 2, so 17 and 4 are left.
TEST(TabEspresso, LineCountsFollowTheColumns) {
  std::vector<ReleveValues> rel = releves_with(3, {"Poa annua"});
  rel[1].excluded = true;
  ExportSources src = sources_of(rel);
  src.releves[0].datenzahl = "   17";
  src.releves[2].datenzahl = "    4";
  EXPECT_EQ(tab_line_counts(table_of(rel), src), (std::vector<long>{17, 4}));
}

// The last species name is longer than 30 characters and shows how the names file cuts it: label,
// blank, and the name cut or padded to 30 characters.
TEST(TabEspresso, NamesFileInPlainCodeOrderWithExcludedRows) {
  RawTable t = table_of({{"R______1", false,
                          {{"Poa annua", 'F', "1", "", ""},
                           {"Abies alba", 'F', "+", "", ""},
                           {"Abies alba", 'B', "2", "", ""},
                           {"acer campestre", 'F', "2", "", ""},
                           {"Brachythecium rutabulum und noch mehr", 'G', "1", "", ""}}}});
  // Poa annua is excluded, yet the names file below still lists it.
  t.set_excluded(row_of(t, "Poa annua", 'F'), true);
  t.renumber();
  // Plain codes: upper case before lower case; equal codes in creation order.
  EXPECT_EQ(tab_names_text(t),
            "Abie.alba Abies alba                    \r\n"
            "Abie.albb Abies alba                    \r\n"
            "Brac.rutM Brachythecium rutabulum und no\r\n"
            "Poa_.annu Poa annua                     \r\n"
            "acer.camp acer campestre                \r\n");
}

// ------------------------------------------------------------ MULVA-5

TEST(Mulva, CodesOverCellsSiteFactorsAndSpecies) {
  // Relevé 2 is excluded and so gets no column. Carex flava is excluded and renumbered away, so
  // the two rows left are numbered 1 and 2 in order 2, layer B before F.
  std::vector<ReleveValues> rel = {
      {"R______1", false, {{"Poa annua", 'F', "2a", "1", ""}, {"Abies alba", 'B', "1", "", ""}}},
      {"R______2", true, {{"Zea mays", 'F', "1", "", ""}}},
      {"R______3", false, {{"Poa annua", 'F', "+", "", ""}, {"Carex flava", 'F', "r", "", ""}}},
  };
  RawTable t = table_of(rel);
  t.set_excluded(row_of(t, "Carex flava", 'F'), true);
  t.renumber();
  ExportSources src = sources_of(rel);
  // In this case only the 'C' and 'n' fields give site-factor lines. Labels and values are
  // trimmed, so "  Ort: " becomes "Ort:", and relevé 3's blank ORT value leaves its cell empty.
  src.header_fields = {{'X', "", "Lage"}, {'C', "ORT", "  Ort: "}, {'n', "HOEHE", "Hoehe"}, {'D', "DATUM", "Datum"}};
  src.releves[0].header_values = {"", " Wiese ", " 12.5", "1997.05.14"};
  src.releves[2].header_values = {"", "       ", "  3.0", "1997.05.15"};
  const MulvaText m = mulva_text(t, src);
  // The B-layer row's name gets a blank and its user code "b", the F row's name gets nothing, and
  // a cell without a value is empty.
  EXPECT_EQ(m.text,
            "\t\tR______1\tR______3\r\n"
            "\tOrt:\tWiese\t\r\n"
            "\tHoehe\t12.5\t3.0\r\n"
            "1\tAbies alba b\t1\t\r\n"
            "2\tPoa annua\t2a1\t+\r\n");
  EXPECT_EQ(m.site_factors, 2);
  EXPECT_EQ(m.species, 2);
}

// With no species only the code line and the site-factor lines are written.
TEST(Mulva, EmptyTableHasCodesAndSiteFactorsOnly) {
  ExportSources src = sources_of(releves_with(1, {}));
  src.header_fields = {{'C', "ORT", "Ort"}};
  src.releves[0].header_values = {"Hang"};
  const MulvaText m = mulva_text(table_of(releves_with(1, {})), src);
  EXPECT_EQ(m.text, "\t\tR______1\r\n\tOrt\tHang\r\n");
  EXPECT_EQ(m.species, 0);
}

// ------------------------------------------------------------ VEGI

TEST(Vegi, CoverCodesAndLayerDigits) {
  // "2a", "2b" and "2m" keep only their letter, and "r" becomes "-". Any other cover is trimmed
  // and kept as it is, so the upper-case "2A" and "R" pass unchanged.
  const struct {
    const char* deck;
    const char* code;
  } covers[] = {{"2a  ", "a"}, {"2b", "b"}, {"2m", "m"}, {"r   ", "-"}, {"1   ", "1"},
                {"+", "+"},    {"2", "2"},  {"2A", "2A"}, {"R", "R"},    {"    ", ""}};
  for (const auto& c : covers) EXPECT_EQ(vegi_cover(c.deck), c.code) << c.deck;

  // Default digits for the layers A to J, in order.
  const std::string defaults = "123456989*";
  for (int i = 0; i < 10; ++i) EXPECT_EQ(default_vegi_digit(static_cast<char>('A' + i)), defaults[i]);
  // vegi_code upper-cases the species code. Layer F keeps all eight characters, and any other
  // layer puts its digit in the eighth place: B takes the '4' set here and G takes its default
  // '9'.
  VegiDigits d;
  d.set('B', '4');
  EXPECT_EQ(vegi_code("Abiealba", 'F', d), "ABIEALBA");
  EXPECT_EQ(vegi_code("Abiealba", 'B', d), "ABIEALB4");
  EXPECT_EQ(vegi_code("Brac_rut", 'G', d), "BRAC_RU9");
  EXPECT_EQ(vegi_code("Moos____", 'J', d), "MOOS___*");  // a layer without user code: its default
  EXPECT_EQ(vegi_code(std::string("\x84rgeralb", 8), 'F', d), std::string("\x8eRGERALB", 8));  // ä -> Ä

  // Each letter of strskala "ABFG" is paired with the character at the same place in strdiskrli
  // "abKM".
  FileSetFacts f = facts();
  EXPECT_EQ(vegi_layers(f), (std::vector<std::pair<char, char>>{{'A', 'a'}, {'B', 'b'}, {'F', 'K'}, {'G', 'M'}}));
}

// The part after the last dot is replaced by "NAM" and a trailing dot just gets it appended. A
// name with no dot at all gives "NAM" alone.
TEST(Vegi, NamesFileProposal) {
  const struct {
    const char* data;
    const char* names;
  } cases[] = {{"AUFNLIST.ORI", "AUFNLIST.NAM"}, {"TEST.ORI", "TEST.NAM"}, {"TEST", "NAM"}, {"TEST.", "TEST.NAM"},
               {"A.B.C", "A.B.NAM"}};
  for (const auto& c : cases) EXPECT_EQ(vegi_names_proposal(c.data), c.names) << c.data;
}

// Relevé 2 and the Carex row are excluded, so neither appears. Relevé 4 has no lines but is still
// written, with only its code and the closing "/".
TEST(Vegi, DataFileTakesTheLinesCodeAndSkipsExcludedRows) {
  std::vector<ReleveValues> rel = {
      {"R______1", false,
       {{"Poa annua", 'F', "2a", "3", ""}, {"Abies alba", 'B', "r", "", ""}, {"Carex flava", 'F', "1", "", ""}}},
      {"R______2", true, {{"Poa annua", 'F', "1", "", ""}}},
      {"R______3", false, {{"poa annua", 'F', "2m", "", ""}, {"Carex flava", 'F', "+", "", ""}}},
      {"R______4", false, {}},
  };
  RawTable t = table_of(rel);
  t.set_excluded(row_of(t, "Carex flava", 'F'), true);
  t.renumber();
  ExportSources src = sources_of(rel);
  src.releves[0].lines[0].code = "Poa_ann2";  // the line's own code, not the raw table's
  const std::string title = text::pad("Titel", 50);
  VegiDigits d;
  d.set('B', '5');
  // Each entry line is the upper-cased line code with its layer digit, followed by vegi_cover of
  // its cover: "Poa_ann2" with "2a" gives "POA_ANN2a", Abies in layer B with "r" gives
  // "ABIEALB5-", and "poa annua" gives "POA_ANNUm".
  EXPECT_EQ(vegi_data_text(t, src, title, d),
            title + "\r\n8\r\n1\r\n1\r\n1\r\n"
                    "R______1\r\nPOA_ANN2a\r\nABIEALB5-\r\n/\r\n"
                    "R______3\r\nPOA_ANNUm\r\n/\r\n"
                    "R______4\r\n/\r\n");
  // The names file lists the included rows with their VEGI code, and the B-layer name carries its
  // user code "b".
  EXPECT_EQ(vegi_names_text(t, d), "ABIEALB5 Abies alba b\r\nPOA_ANNU Poa annua\r\n");
}

}  // namespace
}  // namespace orvex::exports
