// The shared species list screen and the species card on a small opened file
// set: derived codes, the duplicate-name and seven-character code checks,
// corrections, blanks in codes, the title record, the internal list, "Gehe zu
// Gattung:", deletion and the refusal while another process holds the list.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fileset/fileset.h"
#include "fileset/tables.h"
#include "templates/templates.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "species/species_list.h"
#include "store/work_areas.h"
#include "support/other_workstation.h"
#include "support/outside_programs.h"
#include "support/program_fixture.h"
#include "support/text.h"
#include "ui/ui_settings.h"
#include "ui/vscreen.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using frame::db;
using frame::settings;
using testsupport::ProgramFixture;
using testsupport::rtrim;
using testsupport::ScriptDriver;

constexpr uint8_t kHot = 0x1E;        // FHELL2 gr+/b
constexpr uint8_t kTitle = 0x13;      // FTITEL bg/b
constexpr uint8_t kHighlight = 0x6E;  // FARB_N enhanced gr+/gr

bool contains(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

struct Species {
  std::string name, code;
};

// Physical order differs from name order on purpose.
const std::vector<Species> kList = {{" Testliste", ""},
                                    {"Quercus robur", "Querrobu"},
                                    {"Carex flacca {blaugrün}", "Careflac"},
                                    {"Salix alba", "Salialba"},
                                    {"Fagus sylvatica", "Fagusylv"}};

class SpeciesListTest : public ProgramFixture {
 protected:

  // File set LIST whose options name ARTEN.O5X (these species) as the shared
  // list; one relevé uses Fagus sylvatica, so the internal list holds it.
  void make_set(const std::vector<Species>& list = kList) {
    make_file_set("LIST");
    store::WorkAreas w;
    w.select(1);
    ASSERT_TRUE(w.use(in_work("LIST.O5O")));
    w.current().go_top();
    w.current().replace("EXTARTLIST", "ARTEN.O5X");
    ASSERT_TRUE(w.use(in_work("LIST.O5H")));
    w.current().append_blank();
    w.current().replace("ORIG_AUFNR", "PROJA001");
    w.current().replace("LANGTITEL", fileset::make_langtitel("PROJA001", "Wald"));
    ASSERT_TRUE(w.use(in_work("LIST.O5D")));
    w.current().append_blank();
    w.current().replace("AUFNCODE", "PROJA001");
    w.current().replace("ALFDNR", 1.0);
    w.current().replace("STR", "F");
    w.current().replace("ARTNAME", "Fagus sylvatica");
    w.current().replace("SPCODE1", "Fagusylv");
    fs::remove(in_work("ARTEN.O5X"));
    fs::remove(in_work("ARTEN.IX1"));
    fs::remove(in_work("ARTEN.IX2"));
    w.create(in_work("ARTEN.O5X"), fileset::species_list_fields());
    for (const Species& s : list) {
      w.current().append_blank();
      w.current().replace("ARTNAME", cp437::lit(s.name));
      w.current().replace("SPCODE1", s.code);
    }
    w.close_all();
  }

  // Start-up state and the set opened as the dialogue leaves it; the shared
  // list is selected.
  void open_set() {
    open_file_set("LIST.O5O");
    db().select(fileset::kAreaSpecies);
  }

  static store::Area& list() { return db().area(fileset::kAreaSpecies); }

  // Runs fn with the keys; true when it returned, false when the keys ran out.
  static bool run(std::string_view keys, const std::function<void()>& fn,
                  std::map<std::string, std::string>* dumps = nullptr) {
    ScriptDriver driver(keys);
    const bool returned = driver.run(fn);
    if (dumps) *dumps = driver.dumps();
    return returned;
  }
  static bool card(bool new_card, std::string_view keys, bool* written = nullptr,
                   std::map<std::string, std::string>* dumps = nullptr) {
    return run(keys, [&] {
      const bool w = species::species_card(new_card);
      if (written) *written = w;
    }, dumps);
  }
  static bool screen(std::string_view keys, std::map<std::string, std::string>* dumps = nullptr) {
    return run(keys, [] { species::species_list_screen(); }, dumps);
  }

  // The visible records of the selected list in its order: "name/code".
  static std::vector<std::string> rows() {
    store::Area& a = db().current();
    const uint32_t here = a.recno();
    std::vector<std::string> out;
    for (a.go_top(); !a.eof(); a.skip(1))
      out.push_back(rtrim(a.get("ARTNAME")) + "/" + rtrim(a.get("SPCODE1")));
    a.go_to(here);
    return out;
  }
  // Puts the selected list on the record with this name; false when none.
  static bool go(const std::string& name) {
    return db().current().scan(
        [&](const store::Area& a) { return rtrim(a.get("ARTNAME")) == cp437::lit(name); });
  }
  static std::string current() {
    store::Area& a = db().current();
    return a.eof() ? "<eof>" : rtrim(a.get("ARTNAME")) + "/" + rtrim(a.get("SPCODE1"));
  }
};

// New cards: the code derived when the name is left, kept when the name is
// edited again, typed blanks stored as "_"; an empty name or Esc writes
// nothing.
TEST_F(SpeciesListTest, NewCardDerivesAndStoresCodes) {
  make_set();
  open_set();
  struct Case {
    const char* keys;
    bool written;
    const char* stored;  // name/code looked up afterwards
  };
  for (const Case& c : std::vector<Case>{
           {"Abies alba{Enter}{Enter}", true, "Abies alba/Abiealba"},
           {"Poa annua{Enter}{Enter}", true, "Poa annua/Poa_annu"},
           {"Carex{Enter}{Enter}", true, "Carex/Care____"},
           {"{Home}  Picea abies{Enter}{Enter}", true, "Picea abies/Piceabie"},
           {"Larix decidua{Enter}{Up}Larix kaempferi{Enter}{Enter}", true,
            "Larix kaempferi/Larideci"},
           {"Salix caprea{Enter}{Ctrl+Y}sa ca{Enter}", true, "Salix caprea/Sa_ca___"},
           {"{Enter}", false, nullptr},
           {"Acer campestre{Enter}{Esc}", false, nullptr},
       }) {
    const size_t before = rows().size();
    bool written = !c.written;
    ASSERT_TRUE(card(true, c.keys, &written)) << c.keys;
    EXPECT_EQ(written, c.written) << c.keys;
    EXPECT_EQ(rows().size(), before + (c.written ? 1 : 0)) << c.keys;
    if (c.stored) {
      EXPECT_EQ(current(), c.stored) << c.keys;
    }
  }
  // Still in name order, the title record first.
  EXPECT_EQ(rows(), (std::vector<std::string>{
                        "!Testliste/", "Abies alba/Abiealba", "Carex/Care____",
                        cp437::lit("Carex flacca {blaugrün}/Careflac"), "Fagus sylvatica/Fagusylv",
                        "Larix kaempferi/Larideci", "Picea abies/Piceabie", "Poa annua/Poa_annu",
                        "Quercus robur/Querrobu", "Salix alba/Salialba", "Salix caprea/Sa_ca___"}));
}

// Typing past the end of the code stays in it, even with the program's
// switch off: the Backspace takes back the character just typed.
TEST_F(SpeciesListTest, CardInputsNeedEnter) {
  make_set();
  open_set();
  ui::ui_settings().confirm = false;
  bool written = false;
  ASSERT_TRUE(card(true, "Abies alba{Enter}Abietaxx{Bs}y{Enter}", &written));
  EXPECT_TRUE(written);
  EXPECT_EQ(current(), "Abies alba/Abietaxy");
  EXPECT_FALSE(ui::ui_settings().confirm);
}

TEST_F(SpeciesListTest, CardScreens) {
  make_set();
  open_set();
  std::map<std::string, std::string> dumps;
  ASSERT_FALSE(card(true, "{Dump:new}", nullptr, &dumps));
  const std::string& fresh = dumps["new"];
  EXPECT_TRUE(contains(fresh, "Neue Art aufnehmen"));
  EXPECT_SCREEN(13, 7, "Artname : ");
  EXPECT_SCREEN(15, 7, "Code    :          ");
  EXPECT_SCREEN(16, 7, "          └-----┘");
  EXPECT_SCREEN(17, 7, "(Code muß auf 7 (SIEBEN!) Stellen eindeutig sein!)");
  EXPECT_SCREEN(19, 7, "Abbrechen mit Esc");
  EXPECT_EQ(ScriptDriver::attr(13, 17), 0x6E);  // FARB_ARTKA's enhanced colour
  EXPECT_EQ(ScriptDriver::attr(11, 7), 0x70);   // n/w

  ASSERT_TRUE(go("Salix alba"));
  ASSERT_FALSE(card(false, ""));
  EXPECT_SCREEN(11, 7, "Ändern");
  EXPECT_SCREEN(13, 7, "Artname : Salix alba ");
  EXPECT_SCREEN(15, 7, "Code    : Salialba");
  EXPECT_SCREEN(17, 7, "HINWEIS: Die Änderungen von Artname oder Code wirkt sich nur an");
  EXPECT_SCREEN(19, 7, "bleiben unverändert und müssen ggf. von Ihnen geändert werden.");
}

// A name the list holds (in any case) is refused with its message; a
// correction keeping its own name and code passes both checks.
TEST_F(SpeciesListTest, DuplicateNamesAndCorrections) {
  make_set();
  open_set();
  const std::vector<std::string> before = rows();
  bool written = true;
  ui::screen().clear_tones();
  ASSERT_FALSE(card(true, "fagus SYLVATICA{Enter}Fagusyl2{Enter}", &written));
  EXPECT_SCREEN(12, 7, "Fagus SYLVATICA ");
  EXPECT_SCREEN(13, 7, "wird nicht übernommen, da bereits vorhanden!");
  EXPECT_SCREEN(15, 7, "Weiter mit ◄┘");
  ASSERT_EQ(ui::screen().tones().size(), 1u);
  EXPECT_EQ(ui::screen().tones()[0].frequency, 200);
  EXPECT_EQ(ui::screen().tones()[0].ticks, 1);
  ASSERT_TRUE(card(true, "fagus SYLVATICA{Enter}Fagusyl2{Enter}{Enter}", &written));
  EXPECT_FALSE(written);
  EXPECT_EQ(rows(), before);

  // The record itself does not count against its own name and code.
  ASSERT_TRUE(go("Fagus sylvatica"));
  const uint32_t fagus = list().recno();
  ASSERT_TRUE(card(false, "{Enter}{Enter}", &written));
  EXPECT_TRUE(written);
  EXPECT_EQ(rows(), before);
  EXPECT_TRUE(species::store_species(fagus, "FAGUS SYLVATICA", "fagusylv"));
  EXPECT_EQ(current(), "FAGUS SYLVATICA/fagusylv");
  // Renaming it to another species' name is refused.
  ASSERT_TRUE(card(false, "{Ctrl+Y}Salix alba{Enter}{Enter}{Enter}", &written));
  EXPECT_FALSE(written);
  list().go_to(fagus);
  EXPECT_EQ(current(), "FAGUS SYLVATICA/fagusylv");

  EXPECT_TRUE(species::name_taken(-1, "salix ALBA"));
  EXPECT_FALSE(species::name_taken(-1, "Salix"));  // whole names only
  EXPECT_FALSE(species::name_taken(static_cast<long>(fagus), "Fagus sylvatica"));
}

// Codes equal in their first seven characters, in any case, are ambiguous:
// the panel asks for another code until it is unique or Esc.
TEST_F(SpeciesListTest, AmbiguousCodes) {
  make_set();
  open_set();
  std::map<std::string, std::string> dumps;
  bool written = true;
  ASSERT_TRUE(card(true, "Fagus orientalis{Enter}{Ctrl+Y}fagusylX{Enter}{Dump:panel}{Esc}",
                   &written, &dumps));
  EXPECT_FALSE(written);
  const std::string& panel = dumps["panel"];
  for (const char* text : {"Mehrdeutiger Code:", "Fagusylv -> Fagus sylvatica",
                           "FagusylX -> Fagus orientalis", "└-----┘",
                           "Code muß auf 7 (SIEBEN!) Stellen eindeutig sein!",
                           "Bitte korrigieren oder abbrechen mit ESC."})
    EXPECT_TRUE(contains(panel, text)) << text << "\n" << panel;
  EXPECT_FALSE(go("Fagus orientalis"));

  // Corrected to another clash, then to a free code with a blank in it.
  ASSERT_TRUE(card(true,
                   "Fagus orientalis{Enter}{Ctrl+Y}Fagusylx{Enter}"
                   "{Ctrl+Y}querrobX{Enter}{Dump:again}{Ctrl+Y}Fagu ori{Enter}",
                   &written, &dumps));
  EXPECT_TRUE(written);
  EXPECT_TRUE(contains(dumps["again"], "Querrobu -> Quercus robur"));
  EXPECT_EQ(current(), "Fagus orientalis/Fagu_ori");

  // A correction that takes another species' code is asked about too.
  ASSERT_TRUE(go("Salix alba"));
  ASSERT_TRUE(card(false, "{Enter}{Ctrl+Y}CAREFLAz{Enter}{Esc}", &written));
  EXPECT_FALSE(written);
  EXPECT_EQ(current(), "Salix alba/Salialba");

  EXPECT_EQ(species::code_clash(-1, "Fagusyl_"), 5);
  EXPECT_EQ(species::code_clash(5, "fagusylQ"), 0);
  EXPECT_EQ(species::code_clash(-1, "Fagusy__"), 0);
}

// Record 1 carries the title and the in-use mark: no correction, no deletion,
// no write; an empty shared list gets a title record before its first
// species.
TEST_F(SpeciesListTest, TitleRecordStaysTitle) {
  make_set();
  open_set();
  list().go_to(1);
  bool written = true;
  ASSERT_FALSE(card(false, "", &written));
  EXPECT_SCREEN(12, 12, "Die erste Zeile ist der Titel der Artenliste");
  EXPECT_SCREEN(13, 12, "und kann weder geändert noch gelöscht werden!");
  EXPECT_TRUE(card(false, "{Enter}", &written));
  EXPECT_FALSE(written);
  EXPECT_FALSE(species::store_species(1, "Abies alba", "Abiealba"));

  ASSERT_TRUE(screen("{Ctrl+PgUp}{Del}{Enter}{Esc}"));
  list().go_to(1);
  EXPECT_FALSE(list().deleted());
  EXPECT_EQ(rtrim(list().get("ARTNAME")), "!Testliste");

  make_set({});
  open_set();
  EXPECT_TRUE(species::store_species(-1, "Abies alba", "Abiealba"));
  ASSERT_EQ(list().record_count(), 2u);
  EXPECT_EQ(list().recno(), 2u);
  list().go_to(1);
  EXPECT_EQ(rtrim(list().get("ARTNAME")), "");
}

// From species entry the card works on the internal list: its record 1 is a
// species like any other, a new record starts with STET 0 and is gone once
// the file set is opened again.
TEST_F(SpeciesListTest, InternalList) {
  make_set();
  open_set();
  db().select(fileset::kAreaInternal);
  ASSERT_EQ(rows(), (std::vector<std::string>{"Fagus sylvatica/"}));
  bool written = false;
  ASSERT_TRUE(card(true, "Fagus SYLVATICA{Enter}{Enter}{Enter}", &written));
  EXPECT_FALSE(written);
  ASSERT_TRUE(card(true, "Abies alba{Enter}{Enter}", &written));
  EXPECT_TRUE(written);
  EXPECT_EQ(db().current().get_number("STET"), 0);
  ASSERT_TRUE(go("Fagus sylvatica"));
  EXPECT_EQ(db().current().recno(), 1u);
  ASSERT_TRUE(card(false, "{Enter}{Enter}", &written));
  EXPECT_TRUE(written);
  EXPECT_EQ(rows(), (std::vector<std::string>{"Abies alba/Abiealba", "Fagus sylvatica/Fagusylv"}));
  // The shared list is untouched.
  db().select(fileset::kAreaSpecies);
  EXPECT_FALSE(go("Abies alba"));

  // No relevé uses the added species: the next opening drops it.
  open_set();
  db().select(fileset::kAreaInternal);
  EXPECT_EQ(rows(), (std::vector<std::string>{"Fagus sylvatica/Fagusylv"}));
}

// "Gehe zu Gattung:" positions on the first name with the text in front, else
// on the name just before where the text would stand.
TEST_F(SpeciesListTest, SeekGenus) {
  make_set();
  open_set();
  struct Case {
    const char* text;
    const char* current;
  };
  for (const Case& c : std::vector<Case>{
           {"fag", "Fagus sylvatica/Fagusylv"},
           {"  salix  ", "Salix alba/Salialba"},
           {"CAREX FLACCA {", "Carex flacca {blaugr\x81n}/Careflac"},
           {"Pinus", "Fagus sylvatica/Fagusylv"},
           {"Zea", "Salix alba/Salialba"},
           {"Abies", "!Testliste/"},
       }) {
    list().go_to(4);
    species::seek_genus(c.text);
    EXPECT_EQ(current(), c.current) << c.text;
  }
  list().go_to(4);
  species::seek_genus("   ");
  EXPECT_EQ(list().recno(), 4u);
}

// The screen driven by keys: layout, "Gehe zu Gattung:", deletion, the two
// cards, the export placeholder, Esc.
TEST_F(SpeciesListTest, ScreenScenario) {
  make_set();
  open_set();
  db().select(fileset::kAreaInternal);
  ASSERT_FALSE(screen(""));
  EXPECT_EQ(db().selected(), fileset::kAreaInternal);  // given back
  EXPECT_SCREEN(1, 4, "Datei: ARTEN.O5X");
  EXPECT_EQ(ScriptDriver::row(23),
            " " "   Esc: zurück    Erweitern=Anfügen [Einfg]    Löschen [Entf]    ◄┘: Ändern  "
            "  ");
  EXPECT_EQ(rtrim(ScriptDriver::row(24)), "    Export    Import    Gehe zu...");
  for (auto [r, c] : std::vector<std::pair<int, int>>{
           {1, 4}, {23, 4}, {23, 6}, {23, 19}, {23, 29}, {23, 48}, {23, 66}, {23, 67}, {24, 5},
           {24, 14}, {24, 24}})
    EXPECT_EQ(ScriptDriver::attr(r, c), kHot) << r << "," << c;
  EXPECT_EQ(ScriptDriver::attr(23, 8), kTitle);
  EXPECT_EQ(ScriptDriver::ch(3, 2), 0xDA);
  EXPECT_EQ(ScriptDriver::ch(22, 77), 0xD9);
  EXPECT_SCREEN(4, 3, "!Testliste");
  EXPECT_SCREEN(5, 3, "Carex flacca {blaugrün}");
  EXPECT_SCREEN(5, 54, "Careflac");
  EXPECT_SCREEN(6, 3, "Fagus sylvatica");
  EXPECT_SCREEN(7, 3, "Quercus robur");
  EXPECT_SCREEN(8, 3, "Salix alba");
  EXPECT_EQ(ScriptDriver::attr(4, 3), kHighlight);

  db().select(fileset::kAreaSpecies);
  ASSERT_FALSE(screen("g"));
  EXPECT_SCREEN(12, 4, "Gehe zu Gattung: ");
  ASSERT_FALSE(screen("gfa{Enter}"));
  EXPECT_EQ(current(), "Fagus sylvatica/Fagusylv");

  std::map<std::string, std::string> dumps;
  ui::screen().clear_tones();
  ASSERT_FALSE(screen("{Del}{Dump:ask}{Enter}", &dumps));
  EXPECT_TRUE(contains(dumps["ask"], "Löschen 'Fagus sylvatica'"));
  EXPECT_TRUE(contains(dumps["ask"], " Ja   "));
  ASSERT_EQ(ui::screen().tones().size(), 1u);
  EXPECT_EQ(ui::screen().tones()[0].frequency, 180);
  EXPECT_EQ(current(), cp437::lit("Carex flacca {blaugrün}/Careflac"));
  EXPECT_SCREEN(4, 3, "Carex flacca");
  EXPECT_SCREEN(5, 3, "Quercus robur");
  list().go_to(5);
  EXPECT_TRUE(list().deleted());

  ASSERT_FALSE(screen("eAbies alba{Enter}{Enter}"));
  EXPECT_EQ(current(), "Abies alba/Abiealba");
  ASSERT_FALSE(screen("{Enter}{Ctrl+Y}Abies alba Mill.{Enter}{Enter}"));
  EXPECT_EQ(current(), "Abies alba Mill./Abiealba");
  ASSERT_FALSE(screen("L{Down}{Enter}"));  // Nein
  EXPECT_EQ(current(), "Abies alba Mill./Abiealba");

  ASSERT_TRUE(screen("x{Dump:export}{Enter}i{Dump:import}{Enter}{Esc}", &dumps));
  EXPECT_TRUE(contains(dumps["export"], "Export noch nicht implementiert"));
  EXPECT_TRUE(contains(dumps["export"], "Press any key to continue..."));
  EXPECT_TRUE(contains(dumps["import"], "Import aus Fremddatei noch nicht implementiert"));
  EXPECT_EQ(db().selected(), fileset::kAreaSpecies);
}

// A run killed while it waits for the key after a species card: the species
// it confirmed is in the list, counted by the table's header, and found by
// the next opening (which rebuilds the indexes from that count); a species
// added then does not overwrite it.  The same for the internal list's card.
TEST_F(SpeciesListTest, ConfirmedSpeciesSurviveARunKilledAtTheNextKey) {
  struct Case {
    const char* what;
    int area;
    std::string table;
    std::function<void()> add;
  };
  const std::vector<Case> cases = {
      {"shared list screen", fileset::kAreaSpecies, "ARTEN.O5X",
       [] { screen("eAbies alba{Enter}{Enter}"); }},
      {"internal list card", fileset::kAreaInternal, "LIST.O5A",
       [] {
         db().select(fileset::kAreaInternal);
         card(true, "Abies alba{Enter}{Enter}");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_set();
    const pid_t pid = ::fork();
    if (pid == 0) {
      open_set();
      c.add();  // returns when the keys ran out: the program waits for a key
      ::kill(::getpid(), SIGKILL);
      ::_exit(1);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    // The header counts every record the file holds.
    const std::string path = in_work(c.table);
    const std::string bytes = [&path] {
      std::ifstream in(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    auto u16 = [&bytes](std::size_t at) {
      return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    const std::size_t count = static_cast<unsigned char>(bytes[4]) |
                              static_cast<std::size_t>(static_cast<unsigned char>(bytes[5])) << 8;
    EXPECT_EQ(u16(8) + count * u16(10) + 1, bytes.size());
    EXPECT_NE(bytes.find("Abies alba"), std::string::npos);
    EXPECT_EQ(testsupport::dbfread_problems({path}), "");

    if (c.area == fileset::kAreaSpecies) {
      open_set();
      EXPECT_TRUE(go("Abies alba"));
      EXPECT_TRUE(list().seek("ABIES ALBA"));
      ASSERT_TRUE(screen("eBetula pendula{Enter}{Enter}{Esc}"));
      EXPECT_TRUE(list().seek("ABIES ALBA"));
      EXPECT_TRUE(list().seek("BETULA PENDULA"));
    }
  }
}

// A list held by another process: the screen says so and edits nothing;
// once the other process is gone it opens.
TEST_F(SpeciesListTest, RefusedWhileAnotherProcessHoldsTheList) {
  make_set();
  open_set();
  // Opened shared, as from the network location.
  const std::string path = in_work("ARTEN.O5X");
  db().set_shared_open(true);
  ASSERT_TRUE(db().use(path));
  db().open_indexes({in_work("ARTEN.IX1"), in_work("ARTEN.IX2")});
  db().set_shared_open(false);

  testsupport::OtherWorkstation other(path, testsupport::OtherWorkstation::kSharedLocked);
  ASSERT_EQ(other.state(), testsupport::OtherWorkstation::kLocked);

  std::map<std::string, std::string> dumps;
  EXPECT_TRUE(screen("{Dump:locked}{Enter}", &dumps));
  const std::string& locked = dumps["locked"];
  EXPECT_TRUE(contains(locked, "Artenliste wird von anderen Benutzern verwendet"));
  EXPECT_TRUE(contains(locked, "und kann daher nicht bearbeitet werden!"));
  EXPECT_TRUE(contains(locked, "  OK  "));

  other.release();

  // Shared use: the writes take their lock for the moment they need it.
  ASSERT_TRUE(screen("eAbies alba{Enter}{Enter}{Esc}"));
  EXPECT_TRUE(go("Abies alba"));
}

}  // namespace
}  // namespace orvex
