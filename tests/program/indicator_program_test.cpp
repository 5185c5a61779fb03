// The indicator-value function on a small file set: the assignment run with
// its automatic rules and the manual dialog driven by key script (protocol
// compared line by line), the missing table, the computation with its list
// and result table, the outputs read back by other readers, and a whole run
// from the relevé list's Z to the means file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fileset/tables.h"
#include "templates/templates.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "indicator/indicator.h"
#include "templates/indicator_templates.h"
#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/text.h"
#include "store/work_areas.h"
#include "support/files.h"
#include "support/outside_programs.h"
#include "support/program_fixture.h"
#include "ui/keyboard.h"
#include "ui/vscreen.h"

namespace orvex::indicator {
namespace {

namespace fs = std::filesystem;
using cp437::lit;
using frame::db;
using testsupport::ProgramFixture;
using testsupport::ScriptDriver;

// Test helpers and tests for the indicator-value function, run against a small file set built
// fresh in each test. make_set and make_table write the relevé, line and indicator-table files
// through the work areas and close them, and open_set then loads the set and resets ZwState. Each
// test sets ZwState fields and drives ZWZUORDNEN, ZWAUSGABE, ZWAUSGSPEI, ZWAUSGMENU or the whole
// program through a key script. It then compares the protocol, the assignment and result areas,
// the list and the saved files line by line. IndicatorOutputTest runs the automatic assignment in
// its SetUp, so its tests begin with the pairs already in place. The clock is fixed by an
// environment variable so that time stamps in the outputs can be compared exactly.
struct Line {
  std::string code, layer, cover, name;
};
// One indicator-table entry: a species name, a layer (empty in most entries here) and the six
// indicator values as text, in the L T K F R N column order of the list header.
struct Entry {
  std::string name, layer, l, t, k, f, r, n;
};

using testsupport::read_file;

// Splits only on CRLF; a bare LF stays inside a line. Text after the last CRLF becomes a final
// element, so a file ending in CRLF gives a trailing empty string, and empty input gives one empty
// string.
std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t e = s.find("\r\n", at);
    if (e == std::string::npos) {
      // This last piece is how the trailing EOF byte of the program's text files shows up as the
      // list's last element.
      out.push_back(s.substr(at));
      return out;
    }
    out.push_back(s.substr(at, e - at));
    // Skips both bytes of the CRLF pair.
    at = e + 2;
  }
}

// The program writes names and table titles padded to 50 columns, so expected protocol and list
// lines are built with the same padding.
std::string pad50(const std::string& s) { return text::pad(s, 50); }

// Fixture for one file set called ZW with one indicator table beside it in the work directory;
// both are written before the set is opened.
class IndicatorTest : public ProgramFixture {
 protected:
  // The clock variable must be set before any code under test reads the time, because every
  // protocol, list and means header embeds it.
  void SetUp() override {
    ProgramFixture::SetUp();
    ::setenv("ORVEX_CLOCK", "2026-12-13T09:30:00", 1);
  }
  // The variable is removed before the base teardown so that it does not leak into later tests.
  void TearDown() override {
    ::unsetenv("ORVEX_CLOCK");
    ProgramFixture::TearDown();
  }

  // File set ZW: relevés (code, title, mark) with their lines.
  void make_set(const std::vector<std::vector<std::string>>& releves, const std::vector<Line>& lines) {
    // Creates empty ZW files; the loops below only fill them.
    make_file_set("ZW");
    store::WorkAreas w;
    w.select(1);
    // The ASSERTs return only from this helper, so a failed open stops the set-up here while the
    // test body still runs.
    ASSERT_TRUE(w.use(in_work("ZW.O5O")));
    w.current().go_top();
    w.current().replace("DATEITITEL", "Zeigerwert-Test");
    ASSERT_TRUE(w.use(in_work("ZW.O5H")));
    for (const auto& r : releves) {
      int count = 0;
      // Counts the lines whose code matches this relevé; the bool adds 0 or 1. That count is
      // stored as both the data count and the species count, which the list prints as Datenzahl
      // and Artenzahl.
      for (const Line& l : lines) count += l.code == r[0];
      w.current().append_blank();
      w.current().replace("ORIG_AUFNR", r[0]);
      w.current().replace("LANGTITEL", fileset::make_langtitel(r[0], r[1]));
      // The third element is the exclusion mark; relevés given without one get a blank and are
      // included in assignment and computation.
      w.current().replace("SELEKTIERT", r.size() > 2 ? r[2] : " ");
      // ZW___001 in IndicatorOutputTest has five lines, so the list expects Datenzahl 5 and
      // Artenzahl 5 for it.
      w.current().replace("DATENZAHL", static_cast<double>(count));
      w.current().replace("ARTENZAHL", static_cast<double>(count));
      w.current().replace("ORT", "Ort " + r[1]);
    }
    ASSERT_TRUE(w.use(in_work("ZW.O5D")));
    int no = 0;
    for (const Line& l : lines) {
      w.current().append_blank();
      w.current().replace("AUFNCODE", l.code);
      w.current().replace("ALFDNR", static_cast<double>(++no));
      w.current().replace("STR", l.layer);
      w.current().replace("DECK", l.cover);
      w.current().replace("ARTNAME", l.name);
    }
    // Closing flushes the files so that open_set reopens them from disk.
    w.close_all();
  }

  void make_table(const std::string& name, const std::string& title, const std::vector<Entry>& entries) {
    store::WorkAreas w;
    w.select(1);
    w.create(in_work(name), indicator_table_fields(false));
    // The first record is the title record: the title goes into ARTNAME with no values. The
    // chooser reads its title from here, and pairs() skips it.
    w.current().append_blank();
    w.current().replace("ARTNAME", title);
    for (const Entry& e : entries) {
      w.current().append_blank();
      w.current().replace("ARTNAME", e.name);
      w.current().replace("STR", e.layer);
      const std::string v[] = {e.l, e.t, e.k, e.f, e.r, e.n};
      // The value array is indexed in step with kLetters, so the Entry fields must follow that
      // letter order for each value to land in its own ZW_ field.
      for (int i = 0; i < kIndicators; ++i) w.current().replace(std::string("ZW_") + kLetters[i], v[i]);
    }
    w.close_all();
  }

  void open_set() {
    open_file_set("ZW.O5O");
    frame::DECKSTR();
    // State is reset after the set is opened, so every test starts from default options before it
    // sets its own.
    reset_zw_state();
  }

  // Runs fn under the key script; true when it returned.
  bool run(std::string_view keys, const std::function<void()>& fn) {
    ScriptDriver d(keys);
    return d.run(fn);
  }

  // The protocol file is written with CRLF line ends, so splitting gives one element per protocol
  // line, ending with an empty element after the final line.
  std::vector<std::string> protocol() const { return split_lines(read_file(in_work("Protokol.TXT"))); }

  // The assignment table in its order (title record left out): name, layer,
  // the values and the flag.
  static std::vector<std::string> pairs() {
    std::vector<std::string> out;
    // Reads the assignment area left open by the run, so it is only meaningful after ZWZUORDNEN
    // has been called.
    store::Area& a = db().area(kAreaAssign);
    a.go_top();
    // go_top followed by skip(1) steps over the title record.
    for (a.skip(1); !a.eof(); a.skip(1)) {
      std::string v;
      for (int i = 0; i < kIndicators; ++i) v += a.get(std::string("ZW_") + kLetters[i]);
      // The six value fields are joined as stored and trimmed only at the right. An unassigned
      // pair shows an empty value part, as in "Zea mays|F|| ".
      out.push_back(text::trim_right(a.get("ARTNAME")) + "|" + a.get("STR") + "|" + text::trim_right(v) +
                    "|" + a.get("ZW_FLAG"));
    }
    return out;
  }

  static std::vector<std::string> header(const std::string& table, const std::string& title) {
    // The fixed clock makes the time stamp constant, and the empty fourth line separates the
    // header from the entries.
    return {"Zuordnungsprotokoll   2026.12.13 09:30:00", "Datei: ZW.O5O Zeigerwert-Test",
            "Zeigerwerte: " + table + " " + pad50(title), ""};
  }
};

// Rules 1-3 and the skip without questions; the table's prepared index file
// is used when it lies beside it.
TEST_F(IndicatorTest, AutomaticAssignment) {
  // ZW___002 carries the exclusion mark, so its line gets no pair. The two Carex alba lines of
  // ZW___003 differ only in case yet yield one F pair, so the key ignores case.
  make_set({{"ZW___001", "Eins"}, {"ZW___002", "Zwei", "x"}, {"ZW___003", "Drei"}},
           {{"ZW___001", "D", "1", "Acer campestre"},
            {"ZW___001", "D", "1", "Betula pendula"},
            {"ZW___001", "F", "1", "Carex alba"},
            {"ZW___001", "F", "1", "Zea mays"},
            {"ZW___002", "F", "1", "Excluda nonvisa"},  // excluded relevé: no pair
            {"ZW___003", "A", "1", "Carex alba"},
            {"ZW___003", "F", "1", "carex alba"}});  // same key as Carex alba F
  make_table("TEST.o5z", " Testtabelle",
             {{"Acer campestre", "C", "1", "1", "1", "1", "1", "1"},
              {"Acer campestre", "E", "2", "2", "2", "2", "2", "2"},
              {"Betula pendula", "E", "3", "3", "3", "3", "3", "3"},
              {"Betula pendula", "F", "4", "4", "4", "4", "4", "4"},
              {"Carex alba", "", "5", "x", "(5)", "12", "5", "5"}});
  open_set();
  ZwState& z = zw_state();
  z.ZWDATEI = "TEST.o5z";
  // With this assignment mode the only key the run needs is the Enter for the closing menu; every
  // line is settled without a question.
  z.ZWZUORDART = 2;
  bool ok = false;
  ASSERT_TRUE(run("{Enter}", [&] { ok = ZWZUORDNEN(); }));
  EXPECT_TRUE(ok);
  // Flags written automatically are lower-case j. Zea mays is missing from the table, so it keeps
  // empty values and a blank flag. Carex alba's entry has an empty layer and is taken for both
  // layers A and F.
  EXPECT_EQ(pairs(), (std::vector<std::string>{"Acer campestre|D|1  1  1  1   1  1|j",
                                               "Betula pendula|D|3  3  3  3   3  3|j",
                                               "Carex alba|A|5  x  (5)12  5  5|j",
                                               "Carex alba|F|5  x  (5)12  5  5|j",
                                               "Zea mays|F|| "}));
  // Only the non-exact cases are logged: each automatic assignment shows the chosen entry's
  // values, layer and name, and a skip shows the line alone. The exact Carex alba matches produce
  // no protocol lines.
  std::vector<std::string> expected = header("TEST.o5z", " Testtabelle");
  expected.insert(expected.end(),
                  {"** autom. zugeordnet : D " + pad50("Acer campestre"),
                   "   1  1  1  1   1  1   C " + pad50("Acer campestre"),
                   "** autom. zugeordnet : D " + pad50("Betula pendula"),
                   "   3  3  3  3   3  3   E " + pad50("Betula pendula"),
                   lit("** autom. übersprung.: F ") + pad50("Zea mays"), "", "Protokoll Ende"});
  EXPECT_EQ(protocol(), expected);
  // The chosen table's title is kept padded to 50 columns in ZwState for later headers.
  EXPECT_EQ(z.ZWDTITEL, pad50(" Testtabelle"));
}

TEST_F(IndicatorTest, NoIncludedReleve) {
  // The only relevé is excluded, so nothing is assigned; the run still succeeds and writes a
  // protocol with a header and no entries.
  make_set({{"ZW___001", "Eins", "x"}}, {{"ZW___001", "F", "1", "Carex alba"}});
  make_table("TEST.o5z", " T", {{"Carex alba", "", "5", "5", "5", "5", "5", "5"}});
  open_set();
  zw_state().ZWDATEI = "TEST.o5z";
  bool ok = false;
  ASSERT_TRUE(run("{Enter}", [&] { ok = ZWZUORDNEN(); }));
  EXPECT_TRUE(ok);
  EXPECT_TRUE(pairs().empty());
  std::vector<std::string> expected = header("TEST.o5z", " T");
  expected.insert(expected.end(), {"", "Protokoll Ende"});
  EXPECT_EQ(protocol(), expected);
}

// The manual dialog by key script: a layer question answered with Enter, a
// missing name with a tie between its neighbours, V back to the last
// decision and V on a pair that has one, Space, D with an edited value, and
// a lower-case ü.
TEST_F(IndicatorTest, ManualDialog) {
  // Zea mays is not in the table and falls alphabetically after every entry, so it has no
  // neighbour to propose and ends up skipped.
  make_set({{"ZW___001", "Eins"}},
           {{"ZW___001", "F", "1", "Abies alba"},
            {"ZW___001", "F", "1", "Carex glauca"},
            {"ZW___001", "F", "1", "Poa annua"},
            {"ZW___001", "F", "1", "Zea mays"}});
  make_table("TEST.o5z", " T",
             {{"Abies alba", "A", "1", "1", "1", "1", "1", "1"},
              {"Abies alba", "B", "2", "2", "2", "2", "2", "2"},
              {"Carex flava", "", "3", "3", "3", "3", "3", "3"},
              {"Carex hirta", "", "4", "4", "4", "4", "4", "4"},
              {"Picea abies", "", "6", "6", "6", "6", "6", "6"},
              {"Quercus robur", "", "7", "7", "7", "7", "7", "7"}});
  open_set();
  ZwState& z = zw_state();
  z.ZWDATEI = "TEST.o5z";
  // Manual assignment: each unclear line gets a question, which the script answers in turn.
  z.ZWZUORDSCH = 1;
  const std::string script =
      "{Dump:abies}{Enter}"        // Abies alba F: B highlighted
      "{Dump:carex}{Enter}"        // Carex glauca: Carex flava proposed
      "v"                          // Poa annua: back to Carex glauca (J)
      "v"                          // Carex glauca has J: asked again
      " "                          // skipped
      "d5{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"  // Poa annua: Picea's values, L edited
      "\xC3\xBC"                   // Zea mays: lower-case ü skips
      "{Enter}";                   // closing menu: >> Weiter
  bool ok = false;
  ScriptDriver d(script);
  ASSERT_TRUE(d.run([&] { ok = ZWZUORDNEN(); }));
  EXPECT_TRUE(ok);
  // Dumps are screen snapshots taken at the marked points in the script, keyed by the label given
  // in the script.
  const std::string abies = d.dumps().at("abies");
  EXPECT_NE(abies.find(pad50("Abies alba") + " F  Schicht??"), std::string::npos) << abies;
  const std::string carex = d.dumps().at("carex");
  EXPECT_NE(carex.find("Rückfrage wegen unklarer Zuordnung"), std::string::npos) << carex;
  EXPECT_NE(carex.find(pad50("Carex glauca") + " F  Art??"), std::string::npos) << carex;

  // The ü here is the CP437 character, converted by lit, because the protocol is written in that
  // code page.
  const std::string m = lit("** manuell übersprun.: F ");
  std::vector<std::string> expected = header("TEST.o5z", " T");
  // V revisits Carex glauca, yet its first assignment stays in the protocol and the later skip is
  // added below it. The Poa annua entry logs Picea's values as they were proposed, not the edited
  // L.
  expected.insert(expected.end(),
                  {"** manuell zugeordnet: F " + pad50("Abies alba"),
                   "   2  2  2  2   2  2   B " + pad50("Abies alba"),
                   "** manuell zugeordnet: F " + pad50("Carex glauca"),
                   "   3  3  3  3   3  3     " + pad50("Carex flava"),
                   m + pad50("Carex glauca"),
                   "** manuell definiert : F " + pad50("Poa annua"),
                   "   6  6  6  6   6  6     " + pad50("Picea abies"),
                   m + pad50("Zea mays"), "", "Protokoll Ende"});
  EXPECT_EQ(protocol(), expected);
  // Manual flags are upper case: J for taken, N for skipped. Carex glauca keeps Carex flava's
  // values but ends with N because its last answer was Space, and Poa annua holds the edited L of
  // 5.
  EXPECT_EQ(pairs(), (std::vector<std::string>{"Abies alba|F|2  2  2  2   2  2|J",
                                               "Carex glauca|F|3  3  3  3   3  3|N",
                                               "Poa annua|F|5  6  6  6   6  6|J",
                                               "Zea mays|F||N"}));
}

TEST_F(IndicatorTest, EscInTheDialogAbortsTheRun) {
  // Abies alba matches an entry with an empty layer; Esc at the first question ends the whole run.
  make_set({{"ZW___001", "Eins"}}, {{"ZW___001", "F", "1", "Abies alba"}, {"ZW___001", "F", "1", "Zea mays"}});
  make_table("TEST.o5z", " T", {{"Abies alba", "", "1", "1", "1", "1", "1", "1"}});
  open_set();
  zw_state().ZWDATEI = "TEST.o5z";
  bool ok = true;
  ASSERT_TRUE(run("{Esc}", [&] { ok = ZWZUORDNEN(); }));
  // An aborted run returns false.
  EXPECT_FALSE(ok);
  std::vector<std::string> expected = header("TEST.o5z", " T");
  // The closing line reads "Zuordnung abgebrochen" instead of "Protokoll Ende"; the header is
  // still written.
  expected.insert(expected.end(), {"", "Zuordnung abgebrochen"});
  EXPECT_EQ(protocol(), expected);
}

// Esc in the chooser empties the table name; the run then reports the empty
// name and writes no protocol.
TEST_F(IndicatorTest, EscInTheChooserThenRun) {
  make_set({{"ZW___001", "Eins"}}, {});
  make_table("TEST.o5z", " Tabelle", {});
  open_set();
  // The script runs out while the "nicht gefunden" message is still on screen, so the function has
  // not returned and run() gives false.
  ASSERT_FALSE(run("{Home}{Enter}{Dump:chooser}{Esc}{End}{Enter}", [] { O5ZEIGW(); }));
  EXPECT_SCREEN(20, 2, "   nicht gefunden!!  ");
  // No protocol file is written, because the run stops on the empty table name before assigning
  // anything.
  EXPECT_FALSE(exists(in_work("Protokol.TXT")));
}

TEST_F(IndicatorTest, ChooserListsTablesWithTitleAndCount) {
  make_set({{"ZW___001", "Eins"}}, {});
  // Tables are given different case in their extensions; both are listed, and A.O5Z comes first,
  // so {Down} selects B.o5z.
  make_table("B.o5z", " Zweite", {{"Poa annua", "", "1", "1", "1", "1", "1", "1"}});
  make_table("A.O5Z", " Erste", {});
  open_set();
  std::optional<ChosenTable> t;
  ScriptDriver d("{Dump:list}{Down}{Enter}");
  ASSERT_TRUE(d.run([&] { t = ZWD_LADEN(); }));
  ASSERT_TRUE(t);
  // The chosen name keeps its case as found on disk.
  EXPECT_EQ(t->name, "B.o5z");
  EXPECT_EQ(t->title, pad50(" Zweite"));
  const std::string list = d.dumps().at("list");
  // The trailing count is the record count including the title record: A.O5Z holds the title alone
  // and shows 1, while B.o5z shows 2.
  EXPECT_NE(list.find("A.O5Z       :  Erste" + std::string(45, ' ') + "     1"), std::string::npos) << list;
  EXPECT_NE(list.find("B.o5z       :  Zweite" + std::string(44, ' ') + "     2"), std::string::npos);
}

// A set for the computation: relevé 1 with the four line cases, a weight-0
// line and a note file, relevé 2 without lines, relevé 3 excluded.
class IndicatorOutputTest : public IndicatorTest {
 protected:
  void SetUp() override {
    IndicatorTest::SetUp();
    // ZW___003 is excluded, so its Carex alba line takes no part in the computation and gets no
    // result record.
    make_set({{"ZW___001", "Eins"}, {"ZW___002", "Zwei"}, {"ZW___003", "Drei", "x"}},
             {{"ZW___001", "F", "2b", "Carex alba"},
              {"ZW___001", "F", "3", "Poa annua"},
              {"ZW___001", "A", "1", "Poa annua"},       // layer not chosen (B)
              {"ZW___001", "F", "x", "Betula pendula"},  // weight 0
              {"ZW___001", "F", "1", "Zea mays"},        // not assigned
              {"ZW___003", "F", "5", "Carex alba"}});
    make_table("TEST.o5z", " Testtabelle",
               {{"Betula pendula", "", "1", "1", "1", "1", "1", "1"},
                {"Carex alba", "", "5", "x", "(5)", "12", "5", "5"},
                {"Poa annua", "", "3", "3", "3", "3", "3", "3"}});
    // The note file ends with an EOF byte followed by text. The list shows only the two lines
    // before that byte.
    std::ofstream(in_work("ZW___001.TXT"), std::ios::binary) << "Notiz zur Aufnahme\r\nzweite Zeile\r\n\x1A" "danach nichts";
    open_set();
    ZwState& z = zw_state();
    z.ZWDATEI = "TEST.o5z";
    z.ZWZUORDART = 2;
    bool ok = false;
    ASSERT_TRUE(run("{Enter}", [&] { ok = ZWZUORDNEN(); }));
    ASSERT_TRUE(ok);
    // The fixed weighting is set only after the assignment; GEW_STRING is rebuilt from it because
    // the list's Gewichtung line is printed from that string.
    z.weights = fixed_weighting();
    z.GEW_STRING = MACHE_GEW_(z.weights);
  }

  std::vector<std::string> list() const {
    return split_lines(read_file(platform::resolve_path(zw_state().list_file)));
  }
  // Reads a field of the result area by record number; the values come back as stored,
  // right-aligned in their field width.
  static std::string field(uint32_t recno, const char* name) {
    store::Area& a = db().area(kAreaResult);
    a.go_to(recno);
    return a.get(name);
  }
  std::string title_of(const std::string& code) {
    store::Area& a = db().area(fileset::kAreaReleve);
    a.go_top();
    while (!a.eof() && a.get("ORIG_AUFNR") != code) a.skip(1);
    return a.get("LANGTITEL");
  }
};

// Block separator made of CP437 horizontal-line bytes, written into the list as raw bytes.
const std::string kSep(76, '\xC4');
const std::string kDash(76, '-');
const std::string kHead = "------------------------------------------------------L--T--K--F---R--N-Gew-";

// With an empty script the output must run to its end without waiting for a key.
TEST_F(IndicatorOutputTest, FullList) {
  ASSERT_TRUE(run("", [] { ZWAUSGABE(); }));
  const std::vector<std::string> l = list();
  EXPECT_EQ(l[0], "Datei : ZW.O5O Zeigerwert-Test");
  EXPECT_EQ(l[1], "Zeigerwerte: TEST.o5z " + pad50(" Testtabelle"));
  EXPECT_EQ(l[2], "Erstellt am 2026.12.13 um 09:30:00 von ORVEX 5 (ZW-Rel.06-18)");
  EXPECT_EQ(l[3], "");
  // This line is GEW_STRING after the label; each cover class maps to its weight under the fixed
  // weighting.
  EXPECT_EQ(l[4], "Gewichtung:   r: 1  +: 2  1: 3  2: 4  3: 6  4: 8  5: 10");
  EXPECT_EQ(l[5], "");
  EXPECT_EQ(l[6], "");
  const std::vector<std::string> block1{
      kSep, title_of("ZW___001"), kDash,
      "Notiz zur Aufnahme", "zweite Zeile", std::string(50, '-'),
      "       Datenzahl:     5", "       Artenzahl:     5"};
  for (std::size_t i = 0; i < block1.size(); ++i) EXPECT_EQ(l[7 + i], block1[i]) << i;
  std::size_t i = 7 + block1.size();
  EXPECT_EQ(text::trim(l[i]).substr(text::trim(l[i]).size() - 8), "Ort Eins");  // header item ORT
  EXPECT_EQ(l[++i], kHead);
  // Each species row shows layer, cover, name, the six values and the weight. Betula pendula's
  // cover x gives weight 0. The unchosen layer and the unassigned species print a reason in place
  // of values.
  const std::vector<std::string> species{
      "K 2 " + pad50("Carex alba") + "5  x  (5)12  5  5    4",
      "K 3 " + pad50("Poa annua") + "3  3  3  3   3  3    6",
      "B 1 " + pad50("Poa annua") + "Schicht n. ausgew.",
      "K x " + pad50("Betula pendula") + "1  1  1  1   1  1    0",
      "K 1 " + pad50("Zea mays") + "Art nicht ausgew."};
  for (const std::string& s : species) EXPECT_EQ(l[++i], s);
  EXPECT_EQ(l[++i], "         _");
  ++i;
  // Trace of L: Carex alba 5 with weight 4 plus Poa annua 3 with weight 6 gives n 10 and sum
  // 20+18=38, so the mean is 38/10=3.8. The class counts put 6 under 3 and 4 under 5.
  EXPECT_EQ(l[++i], "L:  10  3.8  3.0   0  0  0  6  0  4  0  0  0  0");
  // Carex alba's T is x, so only Poa annua's weight 6 enters n, giving a mean of 3.0. Carex alba's
  // weight 4 shows in the first class count, which is stored as T0.
  EXPECT_EQ(l[++i], "T:   6  3.0  3.0   4  0  0  6  0  0  0  0  0  0");
  i += 2;
  // F runs to class 12: (4·12+6·3)/10 = 66/10 = 6.6, with 4 in the last class and 6 in class 3.
  EXPECT_EQ(l[i], "F:  10  6.6  3.0   0  0  0  6  0  0  0  0  0  0  0  0  4");
  // The diagram follows the summary; the second block has no lines.
  i += 3;
  EXPECT_EQ(l[i], "");
  EXPECT_EQ(l[i + 1].substr(0, 4), "nGew");
  // Steps over the diagram, whose rows are fixed by the default options, to reach the second
  // block.
  i += 1 + 1 + 6 + 2 + 2;
  EXPECT_EQ(l[i], kSep);
  EXPECT_EQ(l[i + 1], title_of("ZW___002"));
  EXPECT_EQ(l[i + 3], "       Datenzahl:     0");
  EXPECT_EQ(l[i + 6], kHead);
  EXPECT_EQ(l[i + 9], "L:   0  0.0  0.0   0  0  0  0  0  0  0  0  0  0");
  // The list ends with the EOF byte on its own line after the final CRLF.
  EXPECT_EQ(l.back(), "\x1A");

  // One result record per included relevé; the one without lines is all 0.
  ASSERT_EQ(db().area(kAreaResult).record_count(), 2u);
  // Only the included relevés get result records, in set order; ZW___003 is excluded and has none.
  EXPECT_EQ(field(1, "AUFNCODE"), "ZW___001");
  // Numeric fields keep their field width, so the count of 10 from the L trace reads as
  // right-aligned text.
  EXPECT_EQ(field(1, "L_ANZAHL"), "     10");
  EXPECT_EQ(field(1, "L_SUMME"), "       38");
  EXPECT_EQ(field(1, "L_MITTEL"), "3.8");
  EXPECT_EQ(field(1, "L_MEDIAN"), " 3.0");
  EXPECT_EQ(field(1, "F_MITTEL"), " 6.6");
  EXPECT_EQ(field(1, "F12"), "      4");
  EXPECT_EQ(field(1, "T0"), "      4");
  EXPECT_EQ(field(2, "AUFNCODE"), "ZW___002");
  EXPECT_EQ(field(2, "N_MEDIAN"), " 0.0");
}

// Mode 2 writes only headings and the diagram. The J setting starts each block after the first
// with a form feed.
TEST_F(IndicatorOutputTest, DiagramOnlyWithFormFeeds) {
  zw_state().ZAAUSGABE = 2;
  zw_state().ZWAUSGVOR = "J";
  ASSERT_TRUE(run("", [] { ZWAUSGABE(); }));
  const std::string file = read_file(platform::resolve_path(zw_state().list_file));
  EXPECT_EQ(file.find("Carex alba"), std::string::npos);
  EXPECT_EQ(file.find("Datenzahl"), std::string::npos);
  EXPECT_EQ(file.find("Notiz"), std::string::npos);
  EXPECT_EQ(file.find("Ort Eins"), std::string::npos);
  const std::vector<std::string> l = list();
  EXPECT_EQ(l[7], kSep);
  EXPECT_EQ(l[8], title_of("ZW___001"));
  EXPECT_EQ(l[9], "         _");
  EXPECT_EQ(l[11].substr(0, 2), "L:");
  EXPECT_EQ(l[17], "");
  EXPECT_EQ(l[18].substr(0, 4), "nGew");
  // The form feed is the first byte of the separator line, not a line of its own.
  EXPECT_EQ(l[29], "\x0C" + kSep);  // the form feed begins the next block
  // The screen shows everything.
  bool shown = false;
  // The scan covers all 25 screen rows, because the screen shows the full output in any mode;
  // Datenzahl 0 comes from the ZW___002 block.
  for (int r = 0; r < 25; ++r) shown = shown || ScriptDriver::row(r).find("Datenzahl:     0") != std::string::npos;
  EXPECT_TRUE(shown);
}

TEST_F(IndicatorOutputTest, KeyBetweenBlocksPausesAndEscAborts) {
  // A key waiting in the buffer when a block ends makes the output pause; Esc at the pause then
  // ends it.
  ui::keyboard().stuff("x");
  ScriptDriver d("{Dump:pause}{Esc}");
  ASSERT_TRUE(d.run([] { ZWAUSGABE(); }));
  EXPECT_NE(d.dumps().at("pause").find("*** Ausgabe angehalten ** Weiter mit beliebiger Taste, Abbrechen mit Esc"),
            std::string::npos);
  const std::vector<std::string> l = list();
  ASSERT_GE(l.size(), 2u);
  // The abort line comes just before the final EOF line.
  EXPECT_EQ(l[l.size() - 2], "***** Ausgabe abgebrochen *****");
  // Only the first relevé's result was written before the abort.
  EXPECT_EQ(db().area(kAreaResult).record_count(), 1u);
}

// The save menu's table outputs read back by outside readers agree with
// the list; the means file lines.
TEST_F(IndicatorOutputTest, TableOutputs) {
  ASSERT_TRUE(run("", [] { ZWAUSGABE(); }));
  bool again = true;
  // Each save-menu item gets its own run of Down and Enter presses. The list is saved last under
  // the typed name, and Esc leaves the menu.
  ASSERT_TRUE(run("{Down}{Down}{Enter}{Enter}{Enter}"     // dBase
                  "{Down}{Enter}{Enter}{Enter}"           // fixed
                  "{Down}{Enter}{Enter}{Enter}"           // comma-delimited
                  "{Down}{Enter}{Enter}{Enter}"           // means only
                  "{Up}{Up}{Up}{Up}{Up}{Enter}{Enter}ZWLISTE.TXT {Enter}"  // the list
                  "{Esc}",
                  [&] { again = ZWAUSGSPEI(); }));
  // ZWAUSGSPEI returns false when the menu is left with Esc.
  EXPECT_FALSE(again);
  const std::string dbf = in_work("ZW_DBF_1.DBF");
  const std::string out = testsupport::run_python(
      "import sys, dbfread\n"
      "t = dbfread.DBF(sys.argv[1], encoding='cp437')\n"
      "print(len(t.field_names), t.field_names[:5])\n"
      "for r in t:\n"
      "  print(r['AUFNCODE'], r['L_ANZAHL'], r['L_SUMME'], r['L_MITTEL'], r['L_MEDIAN'], r['F_MITTEL'], r['F12'], r['T0'])\n",
      {dbf}).output;
  // The DBF holds 88 fields, and its first values match the list trace: 10, 38, 3.8 and 3.0 for L,
  // and 6.6 for F.
  EXPECT_EQ(out,
            "88 ['AUFNCODE', 'L_ANZAHL', 'L_SUMME', 'L_MITTEL', 'L_MEDIAN']\n"
            "ZW___001 10 38 3.8 3.0 6.6 4 4\n"
            "ZW___002 0 0 0.0 0.0 0.0 0 0\n");
  const std::string csv = testsupport::run_python(
      "import sys, csv\n"
      "for r in csv.reader(open(sys.argv[1], encoding='cp437', newline='')):\n"
      "  if r and r[0] != '\\x1a': print(len(r), r[0], r[1], r[2], r[3], r[4])\n",
      {in_work("ZW_CSV_1.TXT")}).output;
  // Rows are filtered on the EOF byte, which the file ends with and which would otherwise be read
  // as a row of its own.
  EXPECT_EQ(csv, "88 ZW___001 10 38 3.8 3.0\n88 ZW___002 0 0 0.0 0.0\n");
  const std::vector<std::string> fixed = split_lines(read_file(in_work("ZW_FIX_1.TXT")));
  ASSERT_GE(fixed.size(), 2u);
  // The fixed-width file has no separators: AUFNCODE 8, L_ANZAHL 7, L_SUMME 9, L_MITTEL 3 and
  // L_MEDIAN 4 columns run together, which is why 38 and 3.8 touch.
  EXPECT_EQ(fixed[0].substr(0, 8 + 7 + 9 + 3 + 4), "ZW___001     10       383.8 3.0");
  const std::vector<std::string> means = split_lines(read_file(in_work("ZWMITTEL.TXT")));
  // Fourteen lines: the header and column heads, one line per included relevé, and the EOF line.
  ASSERT_EQ(means.size(), 14u);
  EXPECT_EQ(means[0], "Datei : ZW.O5O Zeigerwert-Test");
  // K's "(5)" counts as 5 with weight 4, so K matches L: (20+18)/10 = 3.8.
  EXPECT_EQ(means[11], "ZW___001 :      10 3.8       6 3.0      10 3.8      10  6.6      10 3.8      10 3.8");
  EXPECT_EQ(means[12], "ZW___002 :       0 0.0       0 0.0       0 0.0       0  0.0       0 0.0       0 0.0");
  EXPECT_EQ(means[13], "\x1A");
  // The list saved under a typed name is byte-for-byte the same as the list file ZWAUSGABE wrote.
  EXPECT_EQ(read_file(in_work("ZWLISTE.TXT")), read_file(platform::resolve_path(zw_state().list_file)));
}

// From the relevé list's Z through the assignment (one question) and the
// computation to the means file, with the program's clock set.
TEST_F(IndicatorTest, WholeRunFromTheReleveList) {
  make_set({{"ZW___001", "Eins"}, {"ZW___002", "Zwei"}},
           {{"ZW___001", "F", "2a", "Carex alba"},
            {"ZW___001", "F", "1", "Poa annua"},
            {"ZW___001", "F", "+", "Zea mays"},
            {"ZW___002", "F", "3", "Poa annua"}});
  // The table gets the default name, so the entry screen shows it without being chosen.
  make_table(kDefaultTableName, " Kleine Testtabelle",
             {{"Carex alba", "", "5", "x", "(5)", "12", "5", "5"},
              {"Poa annua", "", "3", "3", "3", "3", "3", "3"},
              {"Quercus robur", "", "7", "7", "7", "7", "7", "7"}});
  const std::string script =
      "{Enter}{Enter}"     // title screen, the chooser's first set
      "Z"                  // indicator values
      "{Dump:entry}{Enter}"  // >> Zeigerwerte zuordnen
      "{Enter}"            // Zea mays: Quercus robur proposed and taken
      "{Enter}"            // closing menu: >> Weiter
      "{Dump:options}{Enter}"  // >> Auswertung & Ausgabe
      "{Down}{Down}{Down}{Down}{Down}{Enter}{Enter}{Enter}"  // nur Mittelwerte
      "{Esc}";             // leaves the save menu and the function
  // Runs the whole program under the script; 0 is the expected result when the script leads it to
  // a normal end.
  ASSERT_EQ(run_script(script), 0);
  const std::string entry = driver().dumps().at("entry");
  EXPECT_NE(entry.find("Zeigerwertdatei :  Zwerte94.o5z"), std::string::npos) << entry;
  // A fresh run uses weight 1 for every cover class, which the options screen shows before
  // anything is changed.
  EXPECT_NE(driver().dumps().at("options").find("Gewichtung:   r: 1  +: 1"), std::string::npos);

  // With all weights 1 for ZW___001: L = (5+3+7)/3 = 5.0, Quercus robur's 7 being taken for Zea
  // mays. T skips Carex alba's x, giving (3+7)/2 = 5.0 with n 2. F = (12+3+7)/3 = 7.3.
  const std::string expected =
      "Datei : ZW.O5O Zeigerwert-Test\r\n"
      "Zeigerwerte: Zwerte94.o5z " + pad50(" Kleine Testtabelle") + "\r\n"
      "Erstellt am 2026.12.13 um 09:30:00\r\n"
      "\r\n"
      "n  .. Anzahl der in die Berechnung mit einbezogener Werte\r\n"
      "Mw .. Arithmetischer Mittelwert\r\n"
      "Gewichtung:   r: 1  +: 1  1: 1  2: 1  3: 1  4: 1  5: 1\r\n"
      "\r\n"
      "Aufnahme-         L           T           K            F           R           N\r\n"
      "nummer           n Mw        n Mw        n Mw        n  Mw        n Mw        n Mw\r\n" +
      std::string(82, '-') + "\r\n" +
      "ZW___001 :       3 5.0       2 5.0       3 5.0       3  7.3       3 5.0       3 5.0\r\n"
      "ZW___002 :       1 3.0       1 3.0       1 3.0       1  3.0       1 3.0       1 3.0\r\n"
      "\x1A";
  EXPECT_EQ(read_file(in_work("ZWMITTEL.TXT")), expected);
  // The protocol has the one question; the shared list is no longer marked.
  const std::vector<std::string> p = protocol();
  ASSERT_GE(p.size(), 6u);
  EXPECT_EQ(p[4], "** manuell zugeordnet: F " + pad50("Zea mays"));
  EXPECT_EQ(p[5], "   7  7  7  7   7  7     " + pad50("Quercus robur"));
  store::WorkAreas w;
  w.select(1);
  // Opens the shared list from the program directory to check its first record after the run.
  ASSERT_TRUE(w.use(program_dir() + "/ORVEX5.O5X"));
  w.current().go_to(1);
  // A blank first character of ARTNAME in the first record is what the test takes as no mark.
  EXPECT_EQ(w.current().get("ARTNAME")[0], ' ');
}

// The output options: a maximum of 0 is refused with a tone, the weighting
// pick list and the user-defined weights form, the bar sets and the layers.
TEST_F(IndicatorTest, OutputOptions) {
  make_set({{"ZW___001", "Eins"}}, {});
  open_set();
  ZwState& z = zw_state();
  // Old tones are cleared so that the check below sees only the tone for the refused 0.
  ui::screen().clear_tones();
  ScriptDriver d(
      "{Home}{Enter}00{Enter}{Esc}"         // 0 refused, Esc keeps 24
      "{Down}{Enter}{Ctrl+Y}9{Enter}"       // six rows -> 9
      "{Down}{Enter}{Down}{Down}{Enter}"    // bar set 3
      "{Down}{Down}{Down}{Enter}{Down}{Enter}"  // the fixed weighting
      "{Enter}{Down}{Down}{Enter}{Dump:weights}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"
      "{Down}{Enter}{Dump:layers}FA{Enter}"  // layers F and A
      "{Down}{Enter}{Dump:menu}"            // nur Diagramm
      "{Esc}");
  ASSERT_TRUE(d.run([] { ZWAUSGMENU(); }));
  // 00 is refused, and Esc leaves the maximum at its default of 24.
  EXPECT_EQ(z.ZWDIAGMAX, 24);
  EXPECT_FALSE(ui::screen().tones().empty());
  EXPECT_EQ(z.ZWDIAGZEIL, 9);
  EXPECT_EQ(z.ZWDIAGZEIC, 3);
  // The user-defined form starts from the fixed weights and keeps them.
  EXPECT_EQ(z.GEW_STRING, "  r: 1  +: 2  1: 3  2: 4  3: 6  4: 8  5: 10");
  const std::string weights = d.dumps().at("weights");
  EXPECT_NE(weights.find("Deckungsgrad:"), std::string::npos) << weights;
  EXPECT_NE(weights.find("5 :  10     5:10"), std::string::npos) << weights;
  EXPECT_NE(d.dumps().at("layers").find("A .. Baumschicht 1"), std::string::npos);
  // The layer string is stored padded to 10 characters in the order typed.
  EXPECT_EQ(z.ZWAUSGSCH, "FA        ");
  EXPECT_EQ(z.ZAAUSGABE, 2);
  EXPECT_NE(d.dumps().at("menu").find("Ausgabe: nur Diagramm"), std::string::npos);
}

}  // namespace
}  // namespace orvex::indicator
