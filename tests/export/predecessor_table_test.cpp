// The predecessor table: name split, file name, record numbers, and the
// table as an outside dBase reader sees it.
#include "export/predecessor_table.h"

#include <gtest/gtest.h>

#include <string>

#include "export/format_test_data.h"
#include "support/outside_programs.h"
#include "support/temp_dir.h"

namespace orvex::exports {
namespace {

using namespace testdata;

// Each case gives a name and the genus and rest that split_species_name must produce. A name
// without a blank has an empty genus and the whole name, without its trailing blank, as the rest.
// Both parts are cut to 16 characters, the width of the GATTUNG and ART fields checked further
// down: "Dactylorhizaxxxxyyyy" keeps 16 letters, and "ovina subsp. guestfalica" becomes "ovina
// subsp. gue".
TEST(PredecessorTable, GenusAndRestOfTheName) {
  const struct {
    const char* name;
    const char* gattung;
    const char* art;
  } cases[] = {
      {"Carex flava agg.", "Carex", "flava agg."},
      {"Hypnum", "", "Hypnum"},
      {"Moos ", "", "Moos"},
      {"Dactylorhizaxxxxyyyy majalis", "Dactylorhizaxxxx", "majalis"},
      {"Festuca ovina subsp. guestfalica", "Festuca", "ovina subsp. gue"},
  };
  for (const auto& c : cases) {
    std::string g, a;
    split_species_name(c.name, g, a);
    EXPECT_EQ(g, c.gattung) << c.name;
    EXPECT_EQ(a, c.art) << c.name;
  }
  // A name that already has an extension stays as it is. Otherwise trailing blanks are dropped and
  // ".DBF" is appended, and a dot in a directory part ("X.Y") does not count as an extension.
  EXPECT_EQ(predecessor_table_name("AUFNLIST.AUF"), "AUFNLIST.AUF");
  EXPECT_EQ(predecessor_table_name("ALT     "), "ALT.DBF");
  EXPECT_EQ(predecessor_table_name("D:\\X.Y\\ALT"), "D:\\X.Y\\ALT.DBF");
}

// AUFN is a numeric field four places wide, so record number 10000 cannot be written.
// releve_beyond_aufn points at such a relevé and gives nullptr when there is none; excluding the
// relevé clears the refusal.
TEST(PredecessorTable, RecordNumbersBeyondFourPlacesAreRefused) {
  ExportSources src = sources_of({{"R______1", false, {}}, {"R______2", false, {}}});
  EXPECT_EQ(releve_beyond_aufn(src), nullptr);
  src.releves[1].recno = 10000;
  EXPECT_EQ(releve_beyond_aufn(src), &src.releves[1]);
  src.releves[1].excluded = true;
  EXPECT_EQ(releve_beyond_aufn(src), nullptr);
}

// sources_of numbers the relevés 1 to 4 in list order, and AUFN carries that number. STR carries
// the user code from facts() (F to K, G to M, B to b), and is empty for layer C, which is not in
// strskala. Relevé 3 has no lines and so gives no record.
TEST(PredecessorTable, ReadByAnOutsideReader) {
  // Relevé 1 excluded: the records of relevé 2 carry its record number 2.
  const ExportSources src = sources_of({
      {"R______1", true, {{"Poa annua", 'F', "1", "", ""}}},
      {"R______2", false, {{"Carex flava agg.", 'F', "2a", "3", ""}, {"Hypnum", 'G', "+", "", ""},
                           {"Abies alba", 'C', "r", "", ""}}},
      {"R______3", false, {}},
      {"R______4", false, {{"Poa annua", 'B', "5", "", ""}}},
  });
  const testsupport::TempDir dir("predecessor-table");
  const std::string path = dir / "AUFNLIST.AUF";
  write_predecessor_table(path, src);

  // With strict cp437 decoding, any byte that does not decode fails the script, and the first
  // printed line checks each field's name, type, length and decimal count.
  const testsupport::CommandResult r = testsupport::run_python(
      "import sys, dbfread\n"
      "t = dbfread.DBF(sys.argv[1], encoding='cp437', char_decode_errors='strict')\n"
      "print([(f.name, f.type, f.length, f.decimal_count) for f in t.fields])\n"
      "for r in t: print('|'.join(str(r[k]) for k in ('BRBL','STR','GATTUNG','ART','AUFN')))\n",
      {path});
  ASSERT_EQ(r.exit_code, 0) << r.output;
  const std::string& out = r.output;
  EXPECT_EQ(out,
            "[('BRBL', 'C', 4, 0), ('STR', 'C', 1, 0), ('GATTUNG', 'C', 16, 0), ('ART', 'C', 16, 0), "
            "('AUFN', 'N', 4, 0)]\n"
            "2a|K|Carex|flava agg.|2\n"
            "+|M||Hypnum|2\n"
            "r||Abies|alba|2\n"
            "5|b|Poa|annua|4\n");
}

// Each included relevé gives CR LF, its code, " : " and one dot per species line. Excluded relevé
// 2 is left out, relevé 3 with no lines gets no dots, and there is no final CR LF.
TEST(PredecessorTable, ScreenShowsCodeAndOneDotPerLine) {
  const ExportSources src = sources_of({{"R______1", false, {{"Poa annua", 'F', "1", "", ""}, {"Zea mays", 'F', "1", "", ""}}},
                                        {"R______2", true, {{"Poa annua", 'F', "1", "", ""}}},
                                        {"R______3", false, {}}});
  EXPECT_EQ(predecessor_progress(src), "\r\nR______1 : ..\r\nR______3 : ");
}

}  // namespace
}  // namespace orvex::exports
