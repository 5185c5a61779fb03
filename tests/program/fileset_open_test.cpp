// Creating and opening file sets: the tables a new set gets, the name check,
// what an opening leaves in the work areas, the species list's indexes and
// in-use mark (seen through the gauge), the format checks, the internal
// species list's recount and where the species list is looked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fileset/fileset.h"
#include "fileset/tables.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/dos_services.h"
#include "program_entry.h"
#include "store/work_areas.h"
#include "support/environment.h"
#include "support/outside_programs.h"
#include "support/program_fixture.h"
#include "support/text.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using fileset::DATEILADEN;
using frame::db;
using frame::settings;
using testsupport::ProgramFixture;
using testsupport::rtrim;
using testsupport::ScriptDriver;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class FileSetTest : public ProgramFixture {
 protected:
  // The state after start-up, as far as the file-set code needs it.
  void start() {
    reset_state();
    frame::S5INI();
    fs::create_directories(temp_dir());
    settings().O5TEMPDIR = dos(temp_dir());
  }


  // A file set NAME in the work directory, copied from the templates.
  void make_set(const std::string& name, const std::string& list = "ORVEX5.O5X") {
    make_file_set(name);
    store::WorkAreas w;
    w.select(1);
    ASSERT_TRUE(w.use(in_work(name + ".O5O")));
    w.current().go_top();
    w.current().replace("DATEITITEL", "Titel von " + name);
    w.current().replace("EXTARTLIST", list);
    w.close_all();
  }

  // Replaces one table of a set by a table of these fields and rows.
  void replace_table(const std::string& name, const std::vector<store::FieldSpec>& fields,
                     const std::vector<std::vector<std::string>>& rows = {}) {
    fs::remove(in_work(name));
    store::WorkAreas w;
    w.select(1);
    w.create(in_work(name), fields);
    for (const auto& row : rows) {
      w.current().append_blank();
      for (size_t i = 0; i < row.size(); ++i) w.current().replace(static_cast<int>(i), row[i]);
    }
    w.close_all();
  }

  // Runs DATEILADEN with a key script; the keys answer its message boxes.
  std::string open(const std::string& path, std::string_view keys = "") {
    std::string result = "<abandoned>";
    ScriptDriver driver(keys);
    EXPECT_TRUE(driver.run([&] { result = DATEILADEN(path); }));
    return result;
  }

  static int dark_gauge_cells() {
    int n = 0;
    for (int c = 20; c < 20 + 33; ++c) n += ScriptDriver::ch(11, c) == 178;
    return n;
  }

  static char species_mark() {
    store::Area& list = db().area(fileset::kAreaSpecies);
    list.go_to(1);
    return list.get("ARTNAME")[0];
  }
};

// A new set made through the dialogue: five tables beside each other, valid
// for an outside dBase reader; the opening leaves every table in its area
// and an empty work table of the right layout in area 2.
TEST_F(FileSetTest, NewSetThroughDialogueIsOpenAndReadable) {
  start();
  bool opened = false;
  ScriptDriver driver("N{Dump:form}proj1{Enter}Kalkmagerrasen{Enter}");
  ASSERT_TRUE(driver.run([&] { opened = fileset::DATEIOEFFN(); }));
  ASSERT_TRUE(opened);
  EXPECT_NE(driver.dumps().at("form").find("Dateiname:"), std::string::npos);
  EXPECT_EQ(settings().AUFNLIDB, "PROJ1.O5O");
  EXPECT_EQ(settings().AUFNLI, "PROJ1.O5O");
  for (char letter : std::string("OKHDA"))
    EXPECT_TRUE(exists(in_work("PROJ1.O5" + std::string(1, letter)))) << letter;
  EXPECT_TRUE(fileset::fileset_open());
  for (int area = 1; area <= 7; ++area) EXPECT_TRUE(db().area(area).used()) << area;
  EXPECT_EQ(rtrim(db().area(fileset::kAreaOptions).get("DATEITITEL")), "Kalkmagerrasen");
  EXPECT_EQ(species_mark(), '!');

  store::Area& work = db().area(fileset::kAreaWork);
  std::vector<std::string> names;
  for (const auto& f : work.layout().fields)
    names.push_back(f.name + "," + f.type + "," + std::to_string(f.width));
  EXPECT_EQ(names, (std::vector<std::string>{"AAZEILE,C,70", "ALFDNR,N,4", "SPCODE1,C,8", "DECK,C,4",
                                             "STR,C,1", "ARTNAME,C,50", "DECK_SOZ,C,2", "DECK_VIT,C,1"}));
  EXPECT_EQ(work.record_count(), 0u);
  EXPECT_EQ(work.index_count(), 1);

  db().commit_all();
  std::vector<std::string> tables;
  for (char letter : std::string("OKHDA")) tables.push_back(in_work("PROJ1.O5" + std::string(1, letter)));
  EXPECT_EQ(testsupport::dbfread_problems(tables), "");
}

// The name check: refusals write the message at the name's row, column 27;
// an empty name passes so that the form can be left without a new set.
TEST_F(FileSetTest, NameValidation) {
  start();
  const std::map<std::string, bool> cases = {
      {"PROJ1   ", true}, {"        ", true},  {"A.B", false}, {"A*", false},
      {"CON", false},     {"AB;C", false},     {"X", true},
  };
  for (const auto& [name, ok] : cases) {
    testsupport::reset_ui();
    EXPECT_EQ(fileset::NEUDATVALI(5, 16, name), ok) << name;
    EXPECT_EQ(ScriptDriver::text(5, 27, 23), ok ? std::string(23, ' ') : " Ungültiger Dateiname! ") << name;
  }
}

// Esc or an empty name: no set, nothing written.  An existing table of the
// new name is kept with a message; the others are created.
TEST_F(FileSetTest, NewSetCancelledOrMeetingExistingTables) {
  start();
  std::string base = "<abandoned>";
  {
    // The form as it waits in the name field: the name upper-cased.
    ScriptDriver driver("ab");
    EXPECT_FALSE(driver.run([&] { base = fileset::NEUDAT(); }));
    EXPECT_SCREEN(4, 5, "Pfad     :  C:" + platform::DIRNAME());
    EXPECT_SCREEN(5, 5, "Dateiname: AB      ");
    EXPECT_SCREEN(6, 5, "(Der Dateiname besteht aus max. 8 Zeichen, wobei nur");
    EXPECT_SCREEN(8, 5, " KEINE Leerzeichen, Punkt, Komma, Umlaute oder sonstige Sonderzeichen)");
    EXPECT_SCREEN(11, 5, "Dateititel ");
    EXPECT_EQ(ScriptDriver::attr(11, 16), 0x6E);  // the title field, FARB_N's enhanced colour
    EXPECT_SCREEN(13, 5, "(der Datei eingetragen werden)");
  }
  {
    ScriptDriver driver("AB.C{Enter}{Dump:refused}{Esc}");
    ASSERT_TRUE(driver.run([&] { base = fileset::NEUDAT(); }));
    EXPECT_EQ(base, "");
    EXPECT_NE(driver.dumps().at("refused").find("Ungültiger Dateiname!"), std::string::npos);
  }
  {
    ScriptDriver driver("{Enter}{Enter}");
    ASSERT_TRUE(driver.run([&] { base = fileset::NEUDAT(); }));
    EXPECT_EQ(base, "");
  }
  EXPECT_TRUE(files_in(work_dir()).empty());

  std::ofstream(in_work("KEEP.O5D")) << "not a template";
  ScriptDriver driver("KEEP{Enter}Titel{Enter}{Dump:exists} ");
  ASSERT_TRUE(driver.run([&] { base = fileset::NEUDAT(); }));
  EXPECT_EQ(base, "KEEP");
  EXPECT_NE(driver.dumps().at("exists").find(" KEEP.O5D existiert bereits!! "), std::string::npos);
  EXPECT_EQ(read_file(in_work("KEEP.O5D")), "not a template");
  for (const char* ext : {"O5O", "O5K", "O5H", "O5A"}) EXPECT_TRUE(exists(in_work(std::string("KEEP.") + ext)));
  EXPECT_EQ(rtrim(db().area(fileset::kAreaOptions).get("DATEITITEL")), "Titel");
}

// The gauge tells whether the list's indexes were rebuilt: missing index
// files and a mark left set by a run that did not shut down both rebuild
// (30 dark cells), a cleanly closed list does not (27).
TEST_F(FileSetTest, SpeciesListIndexesRebuiltWhenMissingOrMarkLeftSet) {
  make_set("GAUGE");
  start();
  ASSERT_FALSE(exists(program_dir() + "/ORVEX5.IX1"));
  EXPECT_EQ(open("GAUGE.O5O"), "GAUGE.O5O");
  EXPECT_EQ(dark_gauge_cells(), 30);
  // Labels in FTITEL, the name and title themselves in FARB_N.
  EXPECT_EQ(ScriptDriver::text(1, 3, 21), "Dateiname : GAUGE.O5O");
  EXPECT_EQ(ScriptDriver::text(2, 3, 27), "Dateititel: Titel von GAUGE");
  EXPECT_EQ(ScriptDriver::attr(1, 3), 0x13);
  EXPECT_EQ(ScriptDriver::attr(1, 15), 0x17);
  EXPECT_EQ(ScriptDriver::attr(2, 15), 0x17);
  EXPECT_TRUE(exists(program_dir() + "/ORVEX5.IX1"));
  EXPECT_TRUE(exists(program_dir() + "/ORVEX5.IX2"));
  EXPECT_EQ(species_mark(), '!');

  // Opening again releases the set first, which clears the mark.
  EXPECT_EQ(open("GAUGE.O5O"), "GAUGE.O5O");
  EXPECT_EQ(dark_gauge_cells(), 27);

  // A run ending without the shutdown leaves the mark set.
  frame::reset_program_state();
  start();
  EXPECT_EQ(open("GAUGE.O5O"), "GAUGE.O5O");
  EXPECT_EQ(dark_gauge_cells(), 30);

  // The rebuilt indexes serve both orders.
  store::Area& list = db().area(fileset::kAreaSpecies);
  list.set_order(1);
  EXPECT_TRUE(list.seek("ABIES ALBA"));
  list.set_order(2);
  EXPECT_TRUE(list.seek("ABIEALBA"));
  EXPECT_EQ(list.order(), 2);
}

// A relevé table of an older format ends the program after its message; a
// header-definition table without an edit buffer only warns.
TEST_F(FileSetTest, FormatChecks) {
  make_set("OLD");
  replace_table("OLD.O5H", {{"SELEKTIERT", 'C', 1}, {"ORIG_AUFNR", 'C', 8}, {"TEMPORD", 'C', 6}});
  start();
  {
    ScriptDriver driver("{Dump:format}{Enter}");
    try {
      driver.run([] { DATEILADEN("OLD.O5O"); });
      ADD_FAILURE() << "opening went on";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code, frame::kOrderlyExit);
    }
    const std::string& screen = driver.dumps().at("format");
    EXPECT_NE(screen.find("Dateiformat ist mit vorliegender"), std::string::npos);
    EXPECT_NE(screen.find("Programmversion nicht kompatibel!"), std::string::npos);
    // The third line (row 17 from column 12) ends before the OK button's
    // lower edge at column 55.
    const std::string contact = "Bitte die ORVEX-Programmbetreuung fragen.";
    EXPECT_NE(screen.find(contact + std::string(55 - 12 - contact.size(), ' ') + "└────────┘"),
              std::string::npos)
        << screen;
  }

  make_set("HDR");
  replace_table("HDR.O5K", {{"FIELD_NAME", 'C', 10}, {"FIELD_TYPE", 'C', 1}, {"FIELD_LEN", 'N', 3}});
  start();
  ScriptDriver driver("{Dump:header}{Enter}");
  std::string result;
  ASSERT_TRUE(driver.run([&] { result = DATEILADEN("HDR.O5O"); }));
  EXPECT_EQ(result, "HDR.O5O");
  EXPECT_NE(driver.dumps().at("header").find("Kopfdatenformat dieser Datei ist mit"), std::string::npos);
  EXPECT_TRUE(fileset::fileset_open());
  EXPECT_EQ(ScriptDriver::text(15, 12, 20), std::string(20, ' '));
}

// The recount: names counted case-insensitively over the whole name (a name
// that merely begins like another is a name of its own), free lines
// ignored, unused names deleted, a name deleted earlier and used again gets
// a new record; codes of counted names stay.
TEST_F(FileSetTest, InternalSpeciesListRecount) {
  make_set("COUNT");
  replace_table("COUNT.O5D",
                {{"AUFNCODE", 'C', 8}, {"ALFDNR", 'N', 4}, {"ARTNAME", 'C', 50}, {"SPCODE1", 'C', 8},
                 {"STR", 'C', 1}, {"DECK", 'C', 4}, {"DECK_SOZ", 'C', 2}, {"DECK_VIT", 'C', 1}},
                {{"AAAAA001", "1", "Abies alba"},
                 {"AAAAA001", "2", "Abies alba subsp. alba"},
                 {"########", "0", "Picea abies"},
                 {"AAAAA002", "1", "ABIES ALBA"},
                 {"AAAAA002", "2", "Fagus sylvatica"}});
  replace_table("COUNT.O5A", {{"ARTNAME", 'C', 50}, {"SPCODE1", 'C', 8}, {"STET", 'N', 6}},
                {{"Abies alba", "Abiealba", "7"}, {"Unused species", "Unusspec", "3"},
                 {"Fagus sylvatica", "Fagusylv", "1"}});
  {
    store::WorkAreas w;
    w.select(1);
    ASSERT_TRUE(w.use(in_work("COUNT.O5A")));
    w.current().go_to(3);
    w.current().delete_record();
    w.close_all();
  }
  start();
  ASSERT_EQ(open("COUNT.O5O"), "COUNT.O5O");

  store::Area& internal = db().area(fileset::kAreaInternal);
  std::map<std::string, std::string> seen;  // visible records: name -> "code stet"
  for (internal.go_top(); !internal.eof(); internal.skip())
    seen[rtrim(internal.get("ARTNAME"))] =
        rtrim(internal.get("SPCODE1")) + " " + std::to_string(static_cast<int>(internal.get_number("STET")));
  EXPECT_EQ(seen, (std::map<std::string, std::string>{{"Abies alba", "Abiealba 2"},
                                                      {"Abies alba subsp. alba", " 1"},
                                                      {"Fagus sylvatica", " 1"}}));
  EXPECT_EQ(internal.record_count(), 5u);
  internal.go_to(2);
  EXPECT_TRUE(internal.deleted());
  EXPECT_EQ(db().area(fileset::kAreaData).order(), 1);
}

// The species list is looked for as named, in the program directory, then by
// its file name at the network location; the settings record keeps the path
// that worked.  Found nowhere: a message and no open set.
TEST_F(FileSetTest, SpeciesListSearchOrder) {
  const std::string net = root() + "/net";
  fs::create_directories(net);
  fs::copy_file(program_dir() + "/ORVEX5.O5X", net + "/NETLIST.O5X");
  fs::copy_file(program_dir() + "/ORVEX5.O5X", in_work("LOCAL.O5X"));
  testsupport::ScopedEnv netdir("ORVEX_NETDIR", net);

  struct Case {
    const char* stored;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"LOCAL.O5X", "LOCAL.O5X"},
      {"ORVEX5.O5X", dos(program_dir()) + "\\ORVEX5.O5X"},
      {"SUB\\NETLIST.O5X", ""},  // filled in below: net_dir() spelling
  };
  for (const Case& c : cases) {
    make_set("LIST", c.stored);
    start();
    const std::string expected = c.expected.empty() ? frame::net_dir() + "NETLIST.O5X" : c.expected;
    EXPECT_EQ(open("LIST.O5O"), "LIST.O5O") << c.stored;
    EXPECT_EQ(settings().EXTARTLIST, expected) << c.stored;
    EXPECT_TRUE(exists(fs::path(db().area(fileset::kAreaSpecies).path()).replace_extension(".IX1").string()))
        << c.stored;
    frame::reset_program_state();
  }

  make_set("LIST", "NIRGENDS.O5X");
  start();
  ScriptDriver driver("{Dump:missing}{Enter}");
  std::string result = "<abandoned>";
  ASSERT_TRUE(driver.run([&] { result = DATEILADEN("LIST.O5O"); }));
  EXPECT_EQ(result, "");
  const std::string& screen = driver.dumps().at("missing");
  EXPECT_NE(screen.find("Artenliste \"NIRGENDS.O5X\""), std::string::npos);
  EXPECT_NE(screen.find("existiert nicht oder Zugriff ist nicht möglich"), std::string::npos);
  EXPECT_FALSE(fileset::fileset_open());
  EXPECT_TRUE(db().area(fileset::kAreaOptions).used());
  EXPECT_FALSE(db().area(fileset::kAreaSpecies).used());
}

}  // namespace
}  // namespace orvex
