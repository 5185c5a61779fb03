// New relevés and the relevé menu on a small opened file set: the proposed
// number, the dialog's padding, rule and clash messages and Esc, the menu's
// renumbering (lines moved with their numbers), title change, the items that
// do nothing, the refusal without layer codes, and the way from the list.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fileset/fileset.h"
#include "fileset/tables.h"
#include "templates/templates.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "releve/releve_list.h"
#include "releve/releve_menu.h"
#include "store/work_areas.h"
#include "support/program_fixture.h"
#include "support/text.h"
#include "ui/screen_services.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using frame::db;
using frame::settings;
using testsupport::ProgramFixture;
using testsupport::ScriptDriver;
using testsupport::rtrim;

struct Releve {
  std::string code, title;
  bool deleted = false;
};
struct Line {
  std::string code;
  int number;
  std::string name;
};

class ReleveMenuTest : public ProgramFixture {
 protected:
  // File set `base` from the templates with these relevés and data lines,
  // opened as the file-set dialogue leaves it.
  void open_set(const std::vector<Releve>& records, const std::vector<Line>& lines,
                const std::string& base = "LIST") {
    make_file_set(base);
    {
      store::WorkAreas w;
      w.select(1);
      ASSERT_TRUE(w.use(in_work(base + ".O5H")));
      for (const Releve& r : records) {
        w.current().append_blank();
        w.current().replace("ORIG_AUFNR", r.code);
        w.current().replace("LANGTITEL", fileset::make_langtitel(r.code, r.title));
        if (r.deleted) w.current().delete_record();
      }
      ASSERT_TRUE(w.use(in_work(base + ".O5D")));
      for (const Line& l : lines) {
        w.current().append_blank();
        w.current().replace("AUFNCODE", l.code);
        w.current().replace("ALFDNR", static_cast<double>(l.number));
        w.current().replace("STR", "F");
        w.current().replace("ARTNAME", l.name);
      }
      w.close_all();
    }
    open_file_set(base + ".O5O");
    db().select(fileset::kAreaReleve);
    releves().go_top();
  }

  void standard_set() {
    open_set({{"PROJA001", "Buchenwald"}, {"PROJA002", "Trockenrasen"}, {"PROJA009", "Alt", true}},
             {{"PROJA001", 1, "Abies alba"},
              {"PROJA002", 1, "Bromus erectus"},
              {"PROJA001", 2, "Fagus sylvatica"},
              {"PROJA001", 3, "Quercus robur"},
              {"########", 0, "Poa annua"}});
  }

  static store::Area& releves() { return db().area(fileset::kAreaReleve); }
  static std::string current_code() {
    return releves().eof() ? "<eof>" : releves().get("ORIG_AUFNR");
  }
  // Every visible relevé as code + "|" + trimmed LANGTITEL, in record order.
  static std::vector<std::string> releve_rows() {
    store::Area& h = releves();
    const uint32_t keep = h.eof() ? h.record_count() + 1 : h.recno();
    std::vector<std::string> rows;
    for (h.go_top(); !h.eof(); h.skip(1))
      rows.push_back(h.get("ORIG_AUFNR") + "|" + rtrim(h.get("LANGTITEL")));
    h.go_to(keep);
    return rows;
  }
  // Every data line in record order: code/number/name.
  static std::vector<std::string> data_rows() {
    store::Area& d = db().area(fileset::kAreaData);
    std::vector<std::string> rows;
    for (uint32_t r = 1; r <= d.record_count(); ++r) {
      d.go_to(r);
      rows.push_back(d.get("AUFNCODE") + "/" + std::to_string(static_cast<int>(d.get_number("ALFDNR"))) +
                     "/" + rtrim(d.get("ARTNAME")));
    }
    return rows;
  }

  // Runs the dialog; false when it waited for a key after the script ended.
  bool dialog(std::string_view keys, bool* created = nullptr) {
    ScriptDriver driver(keys);
    bool result = false;
    const bool returned = driver.run([&result] { result = releve::new_releve_dialog(); });
    if (created) *created = result;
    return returned;
  }
  bool menu(std::string_view keys) {
    ScriptDriver driver(keys);
    return driver.run([] { releve::releve_menu(); });
  }
};

// The dialog proposes the odometer step after the last relevé in record
// order (a deleted one does not count); an empty set starts from its name.
// The cursor waits behind the proposed number.
TEST_F(ReleveMenuTest, DialogProposesNextNumber) {
  struct Case {
    std::vector<Releve> releves;
    std::string base, project, number;
  };
  for (const Case& c : std::vector<Case>{
           {{}, "PROJ", "PROJ_", "001"},
           {{{"ABCDE009", "a"}}, "LIST", "ABCDE", "010"},
           {{{"ABCDE999", "a"}}, "LIST", "ABCD1", "000"},
           {{{"ABCDE12X", "a"}}, "LIST", "ABCDE", "121"},
           {{{"ABCDE005", "a"}, {"ABCDE006", "b", true}}, "LIST", "ABCDE", "006"},
       }) {
    open_set(c.releves, {}, c.base);
    EXPECT_FALSE(dialog(""));
    EXPECT_SCREEN(10, 4, "Neue Aufnahme erstellen:");
    EXPECT_SCREEN(12, 4, "Projekt-Code  : " + c.project);
    EXPECT_SCREEN(13, 4, "Aufnahmenummer: " + c.number + "    (muß eindeutig sein)");
    EXPECT_SCREEN(15, 4, "Titel         :");
    EXPECT_SCREEN(16, 20, "(Frei wählbare Bezeichnung oder Kurzbeschreibung d.Aufn.)");
    EXPECT_EQ(ui::cursor_row(), 13) << c.project << c.number;
    EXPECT_EQ(ui::cursor_col(), 22) << c.project << c.number;
  }
}

// Short inputs are padded (number with "0" on the left, project code with
// "_" on the right) and upper-cased; the new relevé is the current record
// and the work table is emptied.
TEST_F(ReleveMenuTest, DialogPadsAndAppends) {
  open_set({{"PROJA001", "Buchenwald"}}, {});
  store::Area& work = db().area(fileset::kAreaWork);
  work.append_blank();
  work.replace("ARTNAME", "Reste");

  bool created = false;
  ASSERT_TRUE(dialog("{Home}{Ctrl+Y}7{Up}{Ctrl+Y}ab{Enter}{Enter}Kurztitel{Enter}", &created));
  EXPECT_TRUE(created);
  EXPECT_EQ(current_code(), "AB___007");
  EXPECT_EQ(releves().recno(), 2u);
  EXPECT_EQ(releve_rows(),
            (std::vector<std::string>{"PROJA001|PROJA001 Buchenwald", "AB___007|AB___007 Kurztitel"}));
  // Its counts are written as 0, as every reader takes a blank number.
  for (const char* count : {"DATENZAHL", "ARTENZAHL"}) {
    const std::string stored = releves().get(count);
    EXPECT_EQ(stored, std::string(stored.size() - 1, ' ') + "0") << count;
  }
  work.go_top();
  EXPECT_TRUE(work.eof());
}

// A number against the character rules gets the rule message and the form
// again with the typed number; one in use (whatever its case) gets the clash
// message.  Esc then brings back the relevé that was current and appends
// nothing.
TEST_F(ReleveMenuTest, DialogRefusesBadAndTakenNumbers) {
  open_set({{"PROJA001", "Eins"}, {"proja002", "Zwei"}}, {});
  releves().go_top();

  EXPECT_FALSE(dialog("{Up}{Ctrl+Y}1ab{Enter}{Enter}{Enter}"));
  EXPECT_SCREEN(11, 17, "Für die Aufnahmenummer können nur");
  EXPECT_SCREEN(12, 17, "folgende Zeichen verwendet werden:");
  EXPECT_SCREEN(13, 17, "1.Zeichen: A..Z");
  EXPECT_SCREEN(14, 17, "2.-8.Zeichen: A..Z, _, 0..9");
  EXPECT_SCREEN(12, 57, "  OK  ");

  bool created = true;
  EXPECT_FALSE(dialog("{Up}{Ctrl+Y}1ab{Enter}{Enter}{Enter}{Enter}"));
  EXPECT_SCREEN(12, 4, "Projekt-Code  : 1AB__");  // the typed code is the next proposal
  EXPECT_SCREEN(13, 20, "003");

  EXPECT_FALSE(dialog("{Home}{Ctrl+Y}2{Enter}{Enter}"));
  EXPECT_SCREEN(16, 5, "Aufnahme 'PROJA002' existiert bereits!");
  EXPECT_SCREEN(16, 46, "  OK  ");

  releves().go_top();  // the abandoned run above left the clashing relevé current
  ASSERT_TRUE(dialog("{Home}{Ctrl+Y}2{Enter}{Enter}{Enter}{Esc}", &created));
  EXPECT_FALSE(created);
  EXPECT_EQ(current_code(), "PROJA001");
  EXPECT_EQ(releves().record_count(), 2u);
}

TEST_F(ReleveMenuTest, MenuScreen) {
  standard_set();
  EXPECT_FALSE(menu(""));
  EXPECT_SCREEN(4, 23, "Aufnahmedaten bearbeiten:");
  EXPECT_SCREEN(6, 23, "PROJA001 ");
  EXPECT_SCREEN(7, 23, "Buchenwald ");
  // The flat box around number and title: a plain frame in the panel's colour.
  EXPECT_SCREEN(5, 21, "┌─");
  EXPECT_SCREEN(8, 74, "─┘");
  EXPECT_EQ(ScriptDriver::attr(5, 21), ScriptDriver::attr(6, 23));
  EXPECT_SCREEN(10, 23, " Aufnahme-Nummer ändern        ");
  EXPECT_SCREEN(11, 23, " Titel ändern                  ");
  EXPECT_SCREEN(13, 23, " Kopfdaten eingeben/bearbeiten ");
  EXPECT_SCREEN(14, 23, " Aufnahmedaten (Arten) eingeben");
  EXPECT_SCREEN(15, 23, " (Aufnahmedaten bearbeiten)    ");
  EXPECT_SCREEN(16, 23, " (Notizen zur Aufnahme)       ");
  EXPECT_SCREEN(18, 23, " << Zurück zur Aufnahmenliste ");
  // The entry item is preselected: enhanced colour of FARB_AUFKA.
  EXPECT_NE(ScriptDriver::attr(14, 23), ScriptDriver::attr(13, 23));
  EXPECT_FALSE(ui::cursor_is_on());
}

// Renumbering moves every line of the relevé to the new number and keeps
// their line numbers; a number that only a deleted relevé had is free.
TEST_F(ReleveMenuTest, RenumberMovesLines) {
  standard_set();
  ASSERT_TRUE(menu("{Up}{Up}{Up}{Enter}proja009{Enter}"));
  EXPECT_EQ(releve_rows(), (std::vector<std::string>{"PROJA009|PROJA009 Buchenwald",
                                                     "PROJA002|PROJA002 Trockenrasen"}));
  EXPECT_EQ(current_code(), "PROJA009");
  EXPECT_EQ(data_rows(), (std::vector<std::string>{"PROJA009/1/Abies alba", "PROJA002/1/Bromus erectus",
                                                   "PROJA009/2/Fagus sylvatica",
                                                   "PROJA009/3/Quercus robur", "########/0/Poa annua"}));
}

// Taken numbers (in the list, whatever the case, or only in the data lines),
// Esc, an empty input and the unchanged number change nothing.
TEST_F(ReleveMenuTest, RenumberRefusals) {
  struct Case {
    const char* keys;
    bool message;
    const char* current_after;
  };
  for (const Case& c : std::vector<Case>{
           {"{Ctrl+Y}PROJA002{Enter}", true, "proja002"},  // the holder becomes current
           {"{Ctrl+Y}ORPHA001{Enter}", true, "PROJA001"},
           {"{Ctrl+Y}PROJA005{Esc}", false, "PROJA001"},
           {"{Ctrl+Y}{Enter}", false, "PROJA001"},
           {"{Enter}", false, "PROJA001"},
       }) {
    open_set({{"PROJA001", "Eins"}, {"proja002", "Zwei"}},
             {{"PROJA001", 1, "Abies alba"}, {"ORPHA001", 1, "Poa annua"}});
    const std::vector<std::string> lines = data_rows();
    const std::vector<std::string> rows = releve_rows();
    // With the message the menu waits at its OK button.
    EXPECT_EQ(menu(std::string("{Up}{Up}{Up}{Enter}") + c.keys), !c.message) << c.keys;
    if (c.message) {
      EXPECT_SCREEN(13, 22, "Aufnahmenummer ist") << c.keys;
      EXPECT_SCREEN(14, 22, "bereits vorhanden!") << c.keys;
    }
    EXPECT_EQ(data_rows(), lines) << c.keys;
    EXPECT_EQ(releve_rows(), rows) << c.keys;
    EXPECT_EQ(current_code(), c.current_after) << c.keys;
  }
}

// A number against the rules: the rule message, then the menu again, and the
// next renumbering starts from the typed number.
TEST_F(ReleveMenuTest, RenumberAgainstRulesShowsMenuAgain) {
  standard_set();
  EXPECT_FALSE(menu("{Up}{Up}{Up}{Enter}{Ctrl+Y}PRO JA01{Enter}"));
  EXPECT_SCREEN(14, 17, "2.-8.Zeichen: A..Z, _, 0..9");

  EXPECT_FALSE(menu("{Up}{Up}{Up}{Enter}{Ctrl+Y}PRO JA01{Enter}{Enter}{Up}{Up}{Up}{Enter}"));
  EXPECT_SCREEN(6, 23, "PROJA001 ändern in: PRO JA01");

  ASSERT_TRUE(menu("{Up}{Up}{Up}{Enter}{Ctrl+Y}PRO JA01{Enter}{Enter}{Up}{Up}{Up}{Enter}"
                   "{Right}{Right}{Right}A{Enter}"));
  EXPECT_EQ(current_code(), "PROAJA01");
  EXPECT_EQ(data_rows()[0], "PROAJA01/1/Abies alba");
}

TEST_F(ReleveMenuTest, TitleChange) {
  standard_set();
  ASSERT_TRUE(menu("{Up}{Up}{Enter}{Ctrl+Y}Neuer Titel{Enter}"));
  EXPECT_EQ(releve_rows()[0], "PROJA001|PROJA001 Neuer Titel");
  ASSERT_TRUE(menu("{Up}{Up}{Enter}{Ctrl+Y}Anders{Esc}"));
  EXPECT_EQ(releve_rows()[0], "PROJA001|PROJA001 Neuer Titel");
}

// The items in parentheses, the way back and Esc return at once and change
// nothing.
TEST_F(ReleveMenuTest, InertItemsReturn) {
  standard_set();
  const std::vector<std::string> rows = releve_rows();
  const std::vector<std::string> lines = data_rows();
  for (const char* keys : {"{Down}{Enter}", "{Down}{Down}{Enter}", "{End}{Enter}", "{Esc}"}) {
    EXPECT_TRUE(menu(keys)) << keys;
    EXPECT_EQ(releve_rows(), rows) << keys;
    EXPECT_EQ(data_rows(), lines) << keys;
    EXPECT_EQ(current_code(), "PROJA001") << keys;
  }
}

// A file set without layer codes cannot be entered.
TEST_F(ReleveMenuTest, EntryRefusedWithoutLayerCodes) {
  standard_set();
  db().area(fileset::kAreaOptions).replace("STRDISKRLI", "");
  EXPECT_FALSE(menu("{Enter}"));
  EXPECT_SCREEN(1, 1, "Aufnahme PROJA001 wird eingelesen...");
  EXPECT_SCREEN(2, 0, " Leider tritt beim Einlesen der Aufnahme ein Fehler auf.");
  EXPECT_SCREEN(3, 0, " Bitte beenden Sie ORVEX und rufen Sie es erneut auf.");
  EXPECT_SCREEN(4, 0, " Weiter mit ◄┘");
  EXPECT_TRUE(menu("{Enter}{Enter}"));
  EXPECT_EQ(data_rows()[0], "PROJA001/1/Abies alba");
}

// From the list: N runs the dialog and then the menu on the new relevé, which
// the list shows as current at its end; Enter opens the menu on the current
// relevé.
TEST_F(ReleveMenuTest, ReachedFromTheList) {
  standard_set();
  {
    ScriptDriver driver("N{Enter}Neu{Enter}");
    EXPECT_FALSE(driver.run([] { releve::releve_list(); }));
    EXPECT_SCREEN(6, 23, "PROJA003");
    EXPECT_SCREEN(7, 23, "Neu ");
  }
  {
    ScriptDriver driver("");
    EXPECT_FALSE(driver.run([] { releve::releve_list(); }));
    EXPECT_SCREEN(8, 5, "PROJA003 Neu");
    EXPECT_EQ(current_code(), "PROJA003");
  }
  releves().go_top();
  ScriptDriver driver("{Down}{Enter}");
  EXPECT_FALSE(driver.run([] { releve::releve_list(); }));
  EXPECT_SCREEN(4, 23, "Aufnahmedaten bearbeiten:");
  EXPECT_SCREEN(6, 23, "PROJA002");
}

}  // namespace
}  // namespace orvex
