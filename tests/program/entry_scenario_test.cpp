// The whole program driven by one key script, the way a botanist enters a
// relevé: a new file set, a new relevé, five species typed by abbreviation
// with layer and cover, one corrected, one deleted, header data typed, back
// to the list and quit.  The tables are then read line by line, by the
// table engine and by an outside dBase reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "store/work_areas.h"
#include "support/outside_programs.h"
#include "support/program_fixture.h"
#include "support/text.h"

namespace orvex {
namespace {

using testsupport::ProgramFixture;
using testsupport::rtrim;

// Every visible record of a table as its fields joined by "|", each trimmed
// on the right; numeric fields as stored (right-aligned).
std::vector<std::string> table_rows(const std::string& host_path,
                                    const std::vector<std::string>& fields) {
  store::WorkAreas w;
  w.select(1);
  EXPECT_TRUE(w.use(host_path)) << host_path;
  std::vector<std::string> rows;
  for (w.current().go_top(); !w.current().eof(); w.current().skip(1)) {
    std::string row;
    for (const std::string& f : fields) row += (row.empty() ? "" : "|") + rtrim(w.current().get(f));
    rows.push_back(cp437::to_utf8(row));
  }
  w.close_all();
  return rows;
}

class EntryScenarioTest : public ProgramFixture {
 protected:
  // The screens recorded on the way, shown when the run went astray.
  std::string screens() {
    std::string text;
    for (const auto& [name, screen] : driver().dumps()) text += "---- " + name + "\n" + screen;
    return text;
  }
};

TEST_F(EntryScenarioTest, NewSetNewReleveFiveSpeciesHeaderAndBack) {
  const std::string script =
      // Title screen, chooser: N for a new file set, its name and title.
      "{Enter}N"
      "SZEN{Enter}Szenario{Enter}"
      // The empty list: N, the proposed number SZEN_001 taken, a title.
      "N{Enter}Buchenwald{Enter}"
      // The relevé menu opens on it with the species entry preselected.
      "{Enter}"
      // Five species: tree layer B for the first two, herb layer K for the
      // rest (the last layer is preset and confirmed, Up goes back to it).
      "fag syl{Enter}B{Enter}4{Enter}{Enter}"
      "que rob{Enter}3{Enter}{Enter}"
      "ane nem{Enter}{Up}K{Enter}2a{Enter}2{Enter}"
      "ox ac{Enter}1{Enter}{Enter}"
      "hed hel{Enter}+{Enter}{Enter}"
      // The lines: Oxalis gets cover 2m, Quercus is deleted.
      "{Up}{Up}{Enter}{Enter}{Ctrl+Y}2m{Enter}{Enter}{Enter}"
      "{Up}{Up}L{Enter}{Esc}"
      "{Dump:entry}"
      // Leaving the entry saves; back in the list, Enter opens the menu
      // again and its header item the header editor.
      "{Esc}"
      "{Dump:list}"
      "{Enter}{Up}{Enter}"
      "20260615{Enter}Muster{Enter}Hainbuchenwald am Hang{Enter}"
      "{Enter}{Enter}{Enter}420{Enter}{Esc}"
      "{Dump:back}"
      // Quit with the question's Ja.
      "Q{Enter}";
  ASSERT_EQ(run_script(script), 0) << screens();

  const std::string base = work_dir() + "/SZEN.";
  EXPECT_EQ(table_rows(base + "O5H", {"ORIG_AUFNR", "LANGTITEL", "DATENZAHL", "ARTENZAHL", "DATUM",
                                      "AUTOR", "ORT", "HOEHE", "EXPOSITION"}),
            std::vector<std::string>{
                "SZEN_001|SZEN_001 Buchenwald|   4|   4|2026.06.15|Muster|Hainbuchenwald am Hang| 420|"});
  // Sorted by name and layer, numbered from 1; layers as internal letters
  // (B tree layer A, K herb layer F).
  EXPECT_EQ(table_rows(base + "O5D", {"AUFNCODE", "ALFDNR", "ARTNAME", "SPCODE1", "STR", "DECK",
                                      "DECK_SOZ", "DECK_VIT"}),
            (std::vector<std::string>{"SZEN_001|   1|Anemone nemorosa|Anemnemo|F|2a|2|",
                                      "SZEN_001|   2|Fagus sylvatica|Fagusylv|A|4||",
                                      "SZEN_001|   3|Hedera helix|Hedeheli|F|+||",
                                      "SZEN_001|   4|Oxalis acetosella|Oxalacet|F|2m||"}));
  // Each species came from the shared list and joined the internal one; the
  // deleted line's species stays until the next opening recounts.
  EXPECT_EQ(table_rows(base + "O5A", {"ARTNAME", "SPCODE1", "STET"}),
            (std::vector<std::string>{"Fagus sylvatica|Fagusylv|     1",
                                      "Quercus robur|Querrobu|     1",
                                      "Anemone nemorosa|Anemnemo|     1",
                                      "Oxalis acetosella|Oxalacet|     1",
                                      "Hedera helix|Hedeheli|     1"}));

  // The same tables through an outside reader.
  const testsupport::CommandResult out = testsupport::run_python(
      "import sys, dbfread\n"
      "h = list(dbfread.DBF(sys.argv[1], encoding='cp437'))\n"
      "print(len(h), h[0]['ORIG_AUFNR'], h[0]['DATENZAHL'], h[0]['ARTENZAHL'], h[0]['HOEHE'].strip())\n"
      "for r in dbfread.DBF(sys.argv[2], encoding='cp437'):\n"
      "  print(r['AUFNCODE'], r['ALFDNR'], r['ARTNAME'].strip(), r['STR'], r['DECK'].strip())\n",
      {base + "O5H", base + "O5D"});
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_EQ(out.output,
            "1 SZEN_001 4 4 420\n"
            "SZEN_001 1 Anemone nemorosa F 2a\n"
            "SZEN_001 2 Fagus sylvatica A 4\n"
            "SZEN_001 3 Hedera helix F +\n"
            "SZEN_001 4 Oxalis acetosella F 2m\n");
}

}  // namespace
}  // namespace orvex
