// The import menu and the import of another file set, driven by keys.
#include <gtest/gtest.h>

#include "import/import_fixture.h"
#include "releve/releve_list.h"

namespace orvex {
namespace {

using testsupport::ImportFixture;
using testsupport::ReleveRow;
using testsupport::ScriptDriver;
using testsupport::StoredLine;
using testsupport::rtrim;

class OwnFormatImportTest : public ImportFixture {
 protected:
  OtherSet other() const {
    return {"OTHER",
            {{"OTHRA001", "OTHRA001 Erste", "x", 2}, {"OTHRA002", "OTHRA002 Zweite", "", 1}},
            {{"OTHRA002", 1, "Hedera helix", "F", "3"},
             {"########", 0, "Frei", "F", "1"},
             {"OTHRA001", 1, "Poa annua", "F", "2a"},
             {"OTHRA001", 2, "Fagus sylvatica", "A", "4"},
             {"othra002", 2, "Galium verum", "F", "+"}},
            {"Fagus sylvatica", "Hedera helix", "Poa annua"},
            "ABK",
            "",
            40};
  }
};

// The relevé list's I reaches the menu; Esc goes back.  Menu items: an
// item that has run leaves "<< Zurück " highlighted.
TEST_F(OwnFormatImportTest, MenuFromTheReleveList) {
  make_target();
  releve::list_actions().import_menu = import::O5IMPORT;
  ScriptDriver keys("I{Dump:menu}{Down}{Down}{Down}{Down}{Enter}{Dump:after}{Esc}{Dump:list}");
  EXPECT_FALSE(keys.run([] { releve::releve_list(); }));
  releve::list_actions().import_menu = nullptr;
  const std::string menu = keys.dumps().at("menu");
  for (const char* t : {"Import in die aktuelle Datei", "SICHERUNGSKOPIE der jetzt",
                        "ORVEX5-Datei importieren", "Ältere ORVEX-Datei importieren",
                        "dBase-Tabelle importieren (Handbuch beachten!)",
                        "Tabelle (Comma Delimited, CSV) importieren",
                        "(Weitere Formate in weiter Ferne)", "<< Zurück"})
    EXPECT_TRUE(shows(menu, t)) << t;
  EXPECT_TRUE(shows(keys.dumps().at("list"), "PROJA001"));
}

TEST_F(OwnFormatImportTest, TakesOverRelevesLinesAndSpeciesList) {
  make_target();
  make_other_set(other());
  // OTHER.O5O is the first name; scales and header items agree.
  ASSERT_TRUE(run_keys("{Enter}{Dump:codes}j", [] { import::IMPORTO5(); }));
  EXPECT_FALSE(shows(dump("codes"), "kommt mehrfach vor"));

  open_set();  // as the next start finds it
  const std::vector<ReleveRow> want = {{"PROJA001", "PROJA001 Titel PROJA001", "", 2},
                                       {"PROJB002", "PROJB002 Titel PROJB002", "", 1},
                                       {"OTHRA001", "OTHRA001 Erste", "x", 2},
                                       {"OTHRA002", "OTHRA002 Zweite", "", 1}};
  EXPECT_EQ(releve_rows(), want);
  store::Area& h = frame::db().area(fileset::kAreaReleve);
  h.go_to(3);
  EXPECT_EQ(rtrim(h.get("ORT")), "Ort von OTHRA001");
  // Lines relevé by relevé in the source's relevé order, a code in other
  // case among them; the free line stays behind.
  const std::vector<StoredLine> lines = visible_lines();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[4], (StoredLine{"OTHRA001", 1, "Poa annua", "F", "2a"}));
  EXPECT_EQ(lines[5], (StoredLine{"OTHRA001", 2, "Fagus sylvatica", "A", "4"}));
  EXPECT_EQ(lines[6], (StoredLine{"OTHRA002", 1, "Hedera helix", "F", "3"}));
  EXPECT_EQ(lines[7], (StoredLine{"othra002", 2, "Galium verum", "F", "+"}));
  // One entry per name, counted.
  const std::map<std::string, int> want_list = {{"Acer campestre", 1}, {"Carex flacca", 1},
                                                {"Fagus sylvatica", 1}, {"Galium verum", 1},
                                                {"Hedera helix", 1},
                                                {"Poa annua", 2}};
  EXPECT_EQ(internal_list(), want_list);
  EXPECT_EQ(internal_entries(), 6);
  EXPECT_EQ(outside_reader_problems(), "");
}

// The open set chosen as its own source: every code is reported and
// nothing changes.
TEST_F(OwnFormatImportTest, OpenSetAsItsOwnSourceStops) {
  make_target();
  const auto before = snapshot();
  ASSERT_TRUE(run_keys("{Enter}{Dump:codes} ", [] { import::IMPORTO5(); }));
  const std::string s = dump("codes");
  EXPECT_TRUE(shows(s, "PROJA001 kommt mehrfach vor!"));
  EXPECT_TRUE(shows(s, "PROJB002 kommt mehrfach vor!"));
  EXPECT_TRUE(shows(s, "Aufnahmenummern nicht eindeutig, Import nicht möglich!!"));
  frame::db().close_all();
  EXPECT_TRUE(snapshot() == before);
}

// Warnings: a header item of another width is shown with both
// descriptions, differing scales with both scales; "n" stops.
TEST_F(OwnFormatImportTest, WarningsAndTheirQuestion) {
  struct Case {
    const char* what;
    int ort_width;
    std::string cover;
    std::vector<std::string> shown;
  };
  const std::string label = std::string(18, ' ') + "Ort:";
  const std::vector<Case> cases = {
      {"header item of another width", 30, "",
       {label + " ORT        C         40          0",
        label + " ORT        C         30          0",
        "Kopfdaten stimmen nicht überein, Datenverluste möglich!",
        "Import trotz möglicher Datenverluste fortsetzen (j/n)?"}},
      {"another cover scale", 40, " 1 2 3",
       {" 1 2 3", "Skalen stimmen nicht überein, Datenverluste möglich!",
        "Import trotz möglicher Datenverluste fortsetzen (j/n)?"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_target();
    OtherSet s = other();
    s.ort_width = c.ort_width;
    s.cover = c.cover;
    make_other_set(s);
    const auto before = snapshot();
    ASSERT_TRUE(run_keys("{Enter}{Dump:warn}n", [] { import::IMPORTO5(); }))
        << ScriptDriver::dump();
    for (const std::string& t : c.shown) EXPECT_TRUE(shows(dump("warn"), t)) << t << "\n" << dump("warn");
    frame::db().close_all();
    EXPECT_TRUE(snapshot() == before);
  }
}

}  // namespace
}  // namespace orvex
