// Creating and opening file sets: the tables a new set gets, the name check,
// what an opening leaves in the work areas, the species list's indexes and
// in-use mark (seen through the gauge), the format checks, the internal
// species list's recount and where the species list is looked for.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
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
#include "app/program_entry.h"
#include "store/work_areas.h"
#include "support/environment.h"
#include "support/files.h"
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

using testsupport::read_file;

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

// Index files of the shared list that are damaged or do not match the list
// are built anew at the opening, like missing ones: cut short, filled with
// junk, left behind by another dBase program that appended to the list or
// edited a name, or by a run killed at the quit between clearing the mark
// in the list and the matching index write.  No start fails on them.
TEST_F(FileSetTest, DamagedSpeciesListIndexesAreRebuiltAtOpening) {
  const std::string list = program_dir() + "/ORVEX5.O5X";
  const std::string ix1 = program_dir() + "/ORVEX5.IX1";
  // What another program (without our index files) does to the list.
  auto outside = [&list](const std::function<void(store::Area&)>& change) {
    store::WorkAreas w;
    ASSERT_TRUE(w.use(list));
    change(w.current());
    w.close_all();
  };
  struct Case {
    const char* what;
    std::function<void()> damage;
    const char* now_found = "ABIES ALBA";
  };
  const std::vector<Case> cases = {
      {"index cut short", [&] { fs::resize_file(ix1, fs::file_size(ix1) / 2); }},
      {"index filled with junk", [&] { std::ofstream(ix1, std::ios::binary | std::ios::trunc) << std::string(700, 'j'); }},
      {"list appended to by another program",
       [&] {
         outside([](store::Area& a) {
           a.append_blank();
           a.replace("ARTNAME", "Zzyzx fremdus");
           a.replace("SPCODE1", "Zzyzfrem");
         });
       },
       "ZZYZX FREMDUS"},
      {"name edited by another program",
       [&] {
         outside([](store::Area& a) {
           a.go_to(3);
           a.replace("ARTNAME", "Zzyzx fremdus");
           a.replace("SPCODE1", "Zzyzfrem");
         });
       },
       "ZZYZX FREMDUS"},
      {"mark cleared, index write lost",
       [&] {
         // The state a kill between the two writes of the quit leaves: the
         // list's mark set in the index, the list itself clean.
         outside([](store::Area& a) {
           a.go_to(1);
           std::string name = a.get("ARTNAME");
           name[0] = '!';
           a.replace("ARTNAME", name);
         });
         reset_state();
         start();
         ASSERT_EQ(open("GAUGE.O5O"), "GAUGE.O5O");
         db().close_all();  // the mark stays set in list and index
         outside([](store::Area& a) {
           a.go_to(1);
           std::string name = a.get("ARTNAME");
           name[0] = ' ';
           a.replace("ARTNAME", name);
         });
       }},
  };
  make_set("GAUGE");
  const std::string pristine = read_file(list);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    { std::ofstream(list, std::ios::binary | std::ios::trunc) << pristine; }
    // A clean run: indexes built, mark cleared at the end.
    start();
    ASSERT_EQ(open("GAUGE.O5O"), "GAUGE.O5O");
    frame::CLOSEO5X();
    frame::reset_program_state();
    c.damage();
    if (HasFatalFailure()) return;

    start();
    ASSERT_EQ(open("GAUGE.O5O"), "GAUGE.O5O");
    EXPECT_EQ(dark_gauge_cells(), 30);  // both indexes built
    store::Area& a = db().area(fileset::kAreaSpecies);
    a.verify_indexes();
    a.set_order(1);
    EXPECT_TRUE(a.seek(c.now_found));
    a.set_order(2);
    EXPECT_TRUE(a.seek("ABIEALBA"));
    EXPECT_EQ(species_mark(), '!');
    // The run goes on with the list: its mark is cleared at the end again.
    frame::CLOSEO5X();
    frame::reset_program_state();
  }
  // A clean list is opened without a rebuild.
  start();
  ASSERT_EQ(open("GAUGE.O5O"), "GAUGE.O5O");
  EXPECT_EQ(dark_gauge_cells(), 27);
}

// A list named relatively, beside a file set on drive D: while C:'s
// current directory holds a list of the same name: the index files are
// built beside the list on D:, where they are opened, and C:'s stay as
// they were.
TEST_F(FileSetTest, RelativeSpeciesListOnAnotherDriveGetsItsIndexesBesideIt) {
  const std::string d = root() + "/d";
  fs::create_directories(d);
  restart_drives("D=" + d);
  make_file_set("PROJ", "OKHDA", d);
  {
    store::WorkAreas w;
    ASSERT_TRUE(w.use(d + "/PROJ.O5O"));
    w.current().go_top();
    w.current().replace("EXTARTLIST", "ARTEN.O5X");
  }
  fs::copy_file(program_dir() + "/ORVEX5.O5X", d + "/ARTEN.O5X");
  fs::copy_file(program_dir() + "/ORVEX5.O5X", in_work("ARTEN.O5X"));
  { std::ofstream(in_work("ARTEN.IX1"), std::ios::binary) << "C: eins"; }
  { std::ofstream(in_work("ARTEN.IX2"), std::ios::binary) << "C: zwei"; }

  start();
  ASSERT_TRUE(platform::CHDRIVE("D"));
  EXPECT_EQ(open("PROJ.O5O"), "PROJ.O5O");
  EXPECT_TRUE(fileset::fileset_open());
  EXPECT_EQ(platform::DRIVENAME(), "D");
  EXPECT_TRUE(exists(d + "/ARTEN.IX1"));
  EXPECT_TRUE(exists(d + "/ARTEN.IX2"));
  EXPECT_EQ(read_file(in_work("ARTEN.IX1")), "C: eins");
  EXPECT_EQ(read_file(in_work("ARTEN.IX2")), "C: zwei");
  store::Area& list = db().area(fileset::kAreaSpecies);
  EXPECT_EQ(list.index_path(1), d + "/ARTEN.IX1");
  list.set_order(1);
  EXPECT_TRUE(list.seek("ABIES ALBA"));
}

// Two programs with the list at the network location, opened shared by
// both.  The second finds the first one's mark but not the list to itself:
// it leaves the list's index files alone and works with orderings of its
// own.  The first to quit leaves the mark, the last one clears it, and the
// next opening needs no rebuild.
TEST_F(FileSetTest, TwoProgramsShareTheListWithoutTouchingEachOthersIndexes) {
  const std::string net = root() + "/net";
  fs::create_directories(net);
  fs::copy_file(program_dir() + "/ORVEX5.O5X", net + "/NETLIST.O5X");
  testsupport::ScopedEnv netdir("ORVEX_NETDIR", net);
  // Two file sets naming the same list: each program opens its own.
  make_set("LIST", "NETLIST.O5X");
  make_set("ZWEI", "NETLIST.O5X");
  // The first character of record 1's ARTNAME, the list's first field.
  auto mark = [&net] {
    const std::string f = read_file(net + "/NETLIST.O5X");
    const std::size_t header = static_cast<unsigned char>(f[8]) | static_cast<unsigned char>(f[9]) << 8;
    return f.at(header + 1);
  };

  // The first program: opens the set and works until told to quit.
  int ready[2], quit[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(quit), 0);
  const pid_t first = ::fork();
  if (first == 0) {
    start();
    char c = open("LIST.O5O") == "LIST.O5O" && db().area(fileset::kAreaSpecies).table().shared() ? 'R' : 'x';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(quit[0], &c, 1);
    frame::CLOSEO5X();
    db().close_all();
    ::_exit(0);
  }
  ASSERT_GT(first, 0);
  // However the test ends, the first program is told to quit and waited for.
  struct Reap {
    pid_t pid;
    int fds[4];
    ~Reap() {
      if (pid > 0) {
        (void)!::write(fds[3], "q", 1);
        ::waitpid(pid, nullptr, 0);
      }
      for (int fd : fds) ::close(fd);
    }
  } reap{first, {ready[0], ready[1], quit[0], quit[1]}};
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'R');
  EXPECT_EQ(mark(), '!');
  const std::string ix1 = read_file(net + "/NETLIST.IX1");
  const std::string ix2 = read_file(net + "/NETLIST.IX2");
  ASSERT_FALSE(ix1.empty());

  // The second program meets the mark while the first works.
  start();
  ASSERT_EQ(open("ZWEI.O5O"), "ZWEI.O5O");
  store::Area& list = db().area(fileset::kAreaSpecies);
  EXPECT_TRUE(list.table().shared());
  EXPECT_NE(list.index_path(1), net + "/NETLIST.IX1");
  EXPECT_EQ(read_file(net + "/NETLIST.IX1"), ix1);
  EXPECT_EQ(read_file(net + "/NETLIST.IX2"), ix2);
  list.set_order(1);
  EXPECT_TRUE(list.seek("ABIES ALBA"));
  // It quits first: the first program still works with the list.
  frame::CLOSEO5X();
  frame::reset_program_state();
  EXPECT_EQ(mark(), '!');

  // The first one quits last and clears the mark.
  (void)!::write(quit[1], "q", 1);
  int status = 0;
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  reap.pid = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(mark(), ' ');

  start();
  EXPECT_EQ(open("LIST.O5O"), "LIST.O5O");
  EXPECT_EQ(dark_gauge_cells(), 27);
  EXPECT_EQ(db().area(fileset::kAreaSpecies).index_path(1), net + "/NETLIST.IX1");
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
