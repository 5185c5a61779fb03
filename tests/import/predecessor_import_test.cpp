// The predecessor import, driven by keys, on tables written by this
// program's engine, by python3-dbf and by a writer that leaves out the end
// byte and writes lower-case field names.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "export/export_sources.h"
#include "export/predecessor_table.h"
#include "import/import_fixture.h"

namespace orvex {
namespace {

using testsupport::ImportFixture;
using testsupport::ReleveRow;
using testsupport::ScriptDriver;
using testsupport::StoredLine;
using testsupport::TableRows;

// Chooser (one file), browse, project code ABCD, the analysis' key.
constexpr const char* kUpToAnalysis = "{Enter}{Enter}ABCD{Enter}{Dump:pass1}{Enter}";

class PredecessorImportTest : public ImportFixture {
 protected:
  void write(Writer w, const std::vector<std::vector<std::string>>& lines,
             const std::string& name = "AUF1.AUF") {
    write_table(w, in_work(name), predecessor_fields(), predecessor_rows(lines));
  }
  static const std::vector<std::vector<std::string>>& two_releves() {
    static const std::vector<std::vector<std::string>> lines = {
        {"7", "Acer", "campestre", "B", "1"}, {"7", "Hedera", "helix", "K", "+"},
        {"7", "Sorbus", "aria", "K", "1"},    {"8", "Acer", "campestre", "M", "2"},
        {"8", "Hedera", "helix", "K", "1"},   {"8", "Sorbus", "aria", "B", "r"}};
    return lines;
  }
};

TEST_F(PredecessorImportTest, ConvertsWithTheLayerMappingFromEveryWriter) {
  for (Writer w : {Writer::kEngine, Writer::kPythonDbf, Writer::kSloppy}) {
    SCOPED_TRACE(writer_name(w));
    make_target();
    write(w, two_releves());
    // Layers B, K, M are asked in the order first met: B -> A, K -> F, M -> G.
    const std::string keys = std::string(kUpToAnalysis) +
                             "{Dump:B}{Enter}{Dump:K}{Down}{Down}{Down}{Down}{Down}{Enter}"
                             "{Dump:M}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}";
    ASSERT_TRUE(run_keys(keys, [] { import::IMPORTO4(); })) << ScriptDriver::dump();
    const std::string p1 = dump("pass1");
    EXPECT_TRUE(shows(p1, "   8 ---> ABCD___8")) << p1;
    EXPECT_TRUE(shows(p1, "Schichten    : BKM")) << p1;
    EXPECT_TRUE(shows(p1, "Deckungswerte:  1 + 2 r")) << p1;
    for (const char* layer : {"B", "K", "M"})
      EXPECT_TRUE(shows(dump(layer), std::string("Schichtcode '") + layer + "' --> ")) << layer;

    // One new entry per new name, even when two relevés have it.
    EXPECT_EQ(internal_entries(), 5);
    const std::vector<ReleveRow> releves = releve_rows();
    ASSERT_EQ(releves.size(), 4u);
    EXPECT_EQ(releves[2], (ReleveRow{"ABCD___7", "ABCD___7 Importierte Aufnahme aus AUF1.AUF", "", 3}));
    EXPECT_EQ(releves[3], (ReleveRow{"ABCD___8", "ABCD___8 Importierte Aufnahme aus AUF1.AUF", "", 3}));
    const std::vector<StoredLine> lines = visible_lines();
    const std::vector<StoredLine> want = {{"ABCD___7", 1, "Acer campestre", "A", "1"},
                                          {"ABCD___7", 2, "Hedera helix", "F", "+"},
                                          {"ABCD___7", 3, "Sorbus aria", "F", "1"},
                                          {"ABCD___8", 1, "Acer campestre", "G", "2"},
                                          {"ABCD___8", 2, "Hedera helix", "F", "1"},
                                          {"ABCD___8", 3, "Sorbus aria", "A", "r"}};
    ASSERT_EQ(lines.size(), 4u + want.size());
    EXPECT_EQ(std::vector<StoredLine>(lines.begin() + 4, lines.end()), want);
    open_set();
    EXPECT_EQ(internal_list()["Hedera helix"], 2);
    EXPECT_EQ(outside_reader_problems(), "");
  }
}

// Every stop before the conversion leaves the file set as it was.
TEST_F(PredecessorImportTest, StopsChangeNothing) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> lines;
    std::string keys;
    std::vector<std::string> shown;  // on the screen dumped as "stop"
  };
  const std::string up_to = kUpToAnalysis;
  const std::vector<Case> cases = {
      {"number 5 interrupted by 6",
       {{"5", "Poa", "annua", "K", "1"}, {"6", "Poa", "annua", "K", "1"}, {"5", "Acer", "", "K", "1"}},
       up_to + "{Dump:stop}{Enter}",
       {"Die zu importierende Datei enthält in sich mehrdeutige Aufnahmenummern!", "   5, ",
        " Import kann daher nicht durchgeführt werden!"}},
      {"cover value outside the scale",
       {{"5", "Poa", "annua", "K", "9"}},
       up_to + "{Dump:stop}{Enter}",
       {"Skalen für Deckungswerte sind nicht kompatibel:", " 9"}},
      {"project code breaking the rules",
       {{"7", "Poa", "annua", "K", "1"}},
       "{Enter}{Enter}1BC {Enter}{Enter}{Dump:stop}{Enter}",
       {"Folgende Aufnahmenummern sind ungültig", "1BC ___7, "}},
      {"Esc at the layer mapping", {{"7", "Poa", "annua", "K", "1"}}, up_to + "{Dump:stop}{Esc}",
       {"Schichtcode 'K' --> "}},
      {"Esc in the browse", {{"7", "Poa", "annua", "K", "1"}}, "{Enter}{Dump:stop}{Esc}",
       {"Weiter mit ◄┘       Abbrechen mit ESC", "GATTUNG"}},
      {"Esc at the project code", {{"7", "Poa", "annua", "K", "1"}},
       "{Enter}{Enter}{Dump:stop}{Esc}",
       {"Die Aufnahmenummer älterer ORVEX-Versionen ist 4-stellig.", "Projekt-Code: AUF1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_target();
    write(Writer::kEngine, c.lines);
    const auto before = snapshot();
    ASSERT_TRUE(run_keys(c.keys, [] { import::IMPORTO4(); })) << ScriptDriver::dump();
    for (const std::string& t : c.shown) EXPECT_TRUE(shows(dump("stop"), t)) << t << "\n" << dump("stop");
    frame::db().close_all();
    EXPECT_TRUE(snapshot() == before);
  }
}

// The same table twice: the second time its codes exist already.
TEST_F(PredecessorImportTest, CodesTheSetHasStopTheSecondImport) {
  make_target();
  write(Writer::kEngine, {{"7", "Poa", "annua", "K", "1"}, {"8", "Poa", "annua", "K", "1"}});
  ASSERT_TRUE(run_keys(std::string(kUpToAnalysis) + "{Enter}", [] { import::IMPORTO4(); }));
  ASSERT_EQ(releve_rows().size(), 4u);
  const auto before = snapshot();
  ASSERT_TRUE(run_keys(std::string(kUpToAnalysis) + "{Dump:stop}{Enter}", [] { import::IMPORTO4(); }));
  EXPECT_TRUE(shows(dump("pass1"), "Aufnahmenummernkonflikt mit: ABCD___7, ABCD___8, "));
  EXPECT_TRUE(shows(dump("stop"), "Folgende Aufnahmenummern führen zu Mehrdeutigkeit:"));
  frame::db().close_all();
  EXPECT_TRUE(snapshot() == before);
}

// An empty table adds nothing and asks nothing after the project code; a
// table without the five fields is named with what it lacks.
TEST_F(PredecessorImportTest, EmptyTableAndMissingFields) {
  make_target();
  write(Writer::kEngine, {});
  ASSERT_TRUE(run_keys(kUpToAnalysis, [] { import::IMPORTO4(); })) << ScriptDriver::dump();
  EXPECT_EQ(releve_rows().size(), 2u);

  make_target();
  write_table(Writer::kSloppy, in_work("AUF1.AUF"), {{"AUFN", 'N', 4, 0}, {"ART", 'C', 16, 0}},
              {{"1", "annua"}});
  const auto before = snapshot();
  ASSERT_TRUE(run_keys("{Enter}{Enter}{Dump:stop}{Enter}", [] { import::IMPORTO4(); }));
  EXPECT_TRUE(shows(dump("stop"), "Es fehlen die Felder: GATTUNG, STR, BRBL")) << dump("stop");
  frame::db().close_all();
  EXPECT_TRUE(snapshot() == before);
}

}  // namespace
}  // namespace orvex

namespace orvex {
namespace {

// A species line as the user sees it: name, user layer code, cover.
using UserLine = std::tuple<std::string, char, std::string>;

// A set written to the predecessor table and imported into an empty set
// gives the same species lines: names, user layers and covers.
TEST_F(PredecessorImportTest, RoundTripThroughThePredecessorExport) {
  // The lines of every relevé in the set's order, as the user sees them
  // (layer letters A, B, F carry the user codes A, B, K).
  auto user_lines = [] {
    const std::map<std::string, char> user = {{"A", 'A'}, {"B", 'B'}, {"F", 'K'}};
    std::vector<std::vector<UserLine>> out;
    const std::vector<StoredLine> lines = visible_lines();
    for (const ReleveRow& r : releve_rows()) {
      std::vector<StoredLine> mine;
      for (const StoredLine& l : lines)
        if (l.code == r.code) mine.push_back(l);
      std::stable_sort(mine.begin(), mine.end(),
                       [](const StoredLine& a, const StoredLine& b) { return a.number < b.number; });
      out.emplace_back();
      for (const StoredLine& l : mine) out.back().emplace_back(l.name, user.at(l.layer), l.cover);
    }
    return out;
  };
  make_set({"PROJA001", "PROJB002"}, {{"PROJA001", 1, "Acer campestre", "B", "1"},
                                      {"PROJB002", 1, "Fagus sylvatica", "A", "3"},
                                      {"PROJA001", 2, "Carex flava agg.", "F", "+"},
                                      {"########", 0, "Frei", "F", "1"},
                                      {"PROJA001", 3, "Moos", "F", "1"},
                                      {"PROJB002", 2, "Poa annua", "F", "2a"}});
  open_set();
  const std::vector<std::vector<UserLine>> exported = user_lines();
  exports::write_predecessor_table(in_work("AUFNLIST.AUF"),
                                   exports::read_export_sources({false, true}));
  frame::db().close_all();

  make_set({}, {});
  open_set();
  frame::DECKSTR();
  // User layers as first met: B -> B, K -> F, A -> A.
  ASSERT_TRUE(run_keys("{Enter}{Enter}PROJ{Enter}{Enter}{Down}{Enter}"
                       "{Down}{Down}{Down}{Down}{Down}{Enter}{Enter}",
                       [] { import::IMPORTO4(); }))
      << ScriptDriver::dump();
  EXPECT_EQ(user_lines(), exported);
  const std::vector<ReleveRow> releves = releve_rows();
  ASSERT_EQ(releves.size(), 2u);
  EXPECT_EQ(releves[0].code, "PROJ___1");
  EXPECT_EQ(releves[1].code, "PROJ___2");
}

}  // namespace
}  // namespace orvex
