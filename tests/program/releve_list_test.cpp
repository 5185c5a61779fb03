// The relevé list on a small opened file set: the screen, the status text,
// the empty list, marks, deletion, "Gehe zu", the panels, the questions and
// menus, the title edit and the way back to the row a relevé stood on.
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
#include "app/program_entry.h"
#include "releve/releve_list.h"
#include "store/work_areas.h"
#include "support/program_fixture.h"
#include "support/text.h"
#include "ui/dialogs.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using frame::db;
using frame::settings;
using testsupport::ProgramFixture;
using testsupport::rtrim;
using testsupport::ScriptDriver;

constexpr uint8_t kNormal = 0x17;     // FARB_N standard w/b
constexpr uint8_t kHighlight = 0x6E;  // FARB_N enhanced gr+/gr
constexpr uint8_t kHot = 0x1E;        // FHELL2 gr+/b
constexpr uint8_t kTitle = 0x13;      // FTITEL bg/b

struct Line {
  std::string code, layer, cover, name;
  int number;
};

class ReleveListTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    ui::set_free_space_provider([] {
      return ui::FreeSpace{'D', 12'000'000, 40'000'000, 212};
    });
  }
  void TearDown() override {
    ui::set_free_space_provider({});
    ProgramFixture::TearDown();
  }


  // File set LIST from the templates with these relevés (code, title, mark)
  // and data lines; `extra` adds columns to the relevé table.
  void make_set(const std::vector<std::vector<std::string>>& releves,
                const std::vector<Line>& lines, const std::vector<store::FieldSpec>& extra = {}) {
    make_file_set("LIST");
    store::WorkAreas w;
    w.select(1);
    if (!extra.empty()) {
      std::vector<store::FieldSpec> fields = fileset::releve_fields();
      fields.insert(fields.end(), extra.begin(), extra.end());
      fs::remove(in_work("LIST.O5H"));
      w.create(in_work("LIST.O5H"), fields);
      w.close_all();
    }
    ASSERT_TRUE(w.use(in_work("LIST.O5O")));
    w.current().go_top();
    w.current().replace("DATEITITEL", "Titel von LIST");
    ASSERT_TRUE(w.use(in_work("LIST.O5H")));
    for (const auto& r : releves) {
      int count = 0;
      for (const Line& l : lines) count += l.code == r[0];
      w.current().append_blank();
      w.current().replace("ORIG_AUFNR", r[0]);
      w.current().replace("LANGTITEL", fileset::make_langtitel(r[0], r[1]));
      w.current().replace("SELEKTIERT", r.size() > 2 ? r[2] : " ");
      w.current().replace("DATENZAHL", static_cast<double>(count));
      w.current().replace("ARTENZAHL", static_cast<double>(count));
      w.current().replace("ORT", "Ort " + r[1]);
      w.current().replace("HOEHE", " 420");
    }
    ASSERT_TRUE(w.use(in_work("LIST.O5D")));
    for (const Line& l : lines) {
      w.current().append_blank();
      w.current().replace("AUFNCODE", l.code);
      w.current().replace("ALFDNR", static_cast<double>(l.number));
      w.current().replace("STR", l.layer);
      w.current().replace("DECK", l.cover);
      w.current().replace("ARTNAME", l.name);
    }
    w.close_all();
  }

  void make_standard_set(const std::vector<store::FieldSpec>& extra = {}) {
    make_set({{"PROJA001", "Buchenwald"}, {"PROJA002", "Trockenrasen"}, {"PROJA003", "Feuchtwiese"}},
             {{"PROJA001", "A", "3", "Fagus sylvatica", 1},
              {"PROJA002", "F", "2a", "Bromus erectus", 1},
              {"PROJA002", "F", "+", "Salvia pratensis", 2},
              {"PROJA003", "F", "1", "Caltha palustris", 1}},
             extra);
  }

  // Start-up state and the set opened as the dialogue would leave it.
  void open_set() {
    open_file_set("LIST.O5O");
  }

  // Runs the list until the keys run out; false when it ended otherwise.
  void run_list(ScriptDriver& driver) {
    EXPECT_FALSE(driver.run([] { releve::releve_list(); }));
  }
  void run_list(std::string_view keys) {
    ScriptDriver driver(keys);
    run_list(driver);
  }

  static store::Area& releves() { return db().area(fileset::kAreaReleve); }
  static std::string current_code() {
    return releves().eof() ? "<eof>" : releves().get("ORIG_AUFNR");
  }
  static std::string mark(uint32_t recno) {
    releves().go_to(recno);
    return releves().get("SELEKTIERT");
  }
  // The list row (6..20) drawn with the highlighted title.
  static int highlighted_row() {
    for (int r = 6; r <= 20; ++r)
      if (ScriptDriver::attr(r, 5) == kHighlight) return r;
    return -1;
  }
};

// The frame of the list, the columns of a relevé row, the highlight on the
// title, the hot letters and the status text.
TEST_F(ReleveListTest, ScreenLayout) {
  make_standard_set();
  open_set();
  run_list("");

  EXPECT_SCREEN(1, 3, "Dateiname : ");
  EXPECT_SCREEN(1, 15, "LIST.O5O");
  EXPECT_SCREEN(1, 70, "ORVEX 5");
  EXPECT_SCREEN(2, 3, "Dateititel: Titel von LIST");
  EXPECT_EQ(rtrim(ScriptDriver::row(4)),
            "   Export   Import   Zeigerwerte   Optionen         Hilfe    Programm beenden");
  EXPECT_EQ(ScriptDriver::row(23),
            "  ↓, ↑, Bild↓↑   Aufnahme wählen: ◄┘    Neue Aufnahme    Gehe zu    Löschen     ");
  EXPECT_EQ(ScriptDriver::row(24),
            "  Esc: Hauptmenu    Auswahl/Exkludieren    Ansicht    (Sortieren)               ");
  for (auto [r, c] : std::vector<std::pair<int, int>>{
           {1, 3}, {2, 8}, {4, 3}, {4, 12}, {4, 21}, {4, 35}, {4, 52}, {4, 70}, {23, 2}, {23, 5},
           {23, 8}, {23, 12}, {23, 13}, {23, 34}, {23, 35}, {23, 40}, {23, 57}, {23, 68}, {24, 2},
           {24, 4}, {24, 21}, {24, 29}, {24, 43}})
    EXPECT_EQ(ScriptDriver::attr(r, c), kHot) << r << "," << c;
  EXPECT_EQ(ScriptDriver::attr(4, 4), kTitle);
  EXPECT_EQ(ScriptDriver::attr(23, 17), kTitle);

  // Mark, title, counts: one blank between the columns, no headings.
  EXPECT_SCREEN(6, 3, "  PROJA001 Buchenwald ");
  EXPECT_SCREEN(7, 5, "PROJA002 Trockenrasen");
  EXPECT_SCREEN(8, 5, "PROJA003 Feuchtwiese");
  EXPECT_EQ(ScriptDriver::text(9, 3, 20), std::string(20, ' '));
  EXPECT_EQ(highlighted_row(), 6);
  EXPECT_EQ(ScriptDriver::attr(6, 3), kNormal);  // the highlight moved to the title
  EXPECT_EQ(current_code(), "PROJA001");

  EXPECT_SCREEN(22, 63, "D:12/C:40/212    ");
  EXPECT_EQ(ScriptDriver::attr(22, 63), kTitle);
}

// The status text: free megabytes of the current drive and of C:, free
// memory.  It stands from column 63; a text longer than the 17 columns
// there starts further left and ends at the screen's edge.
TEST_F(ReleveListTest, StatusText) {
  struct Case {
    ui::FreeSpace space;
    std::string text;
  };
  const Case cases[] = {
      {{'D', 12'000'000, 40'000'000, 212}, "D:12/C:40/212"},
      {{'C', 0, 0, 0}, "C:0/C:0/0"},
      {{'A', 1'499'999, 123'456'000'000, 65536}, "A:1/C:123456/65536"},
      {{'C', 81'094'000'000, 81'094'000'000, 23'456'789}, "C:81094/C:81094/23456789"},
  };
  make_standard_set();
  open_set();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(releve::status_text(c.space), c.text);
    ui::set_free_space_provider([&c] { return c.space; });
    run_list("");
    const int width = static_cast<int>(c.text.size());
    const int column = width > 17 ? 80 - width : 63;
    EXPECT_EQ(ScriptDriver::text(22, column, width), c.text);
    if (width <= 17) {
      EXPECT_EQ(ScriptDriver::text(22, 63 + width, 17 - width), std::string(17 - width, ' '));
    }
  }
}

TEST_F(ReleveListTest, EmptyListMessageAndEnterStartsNewReleve) {
  make_set({}, {});
  open_set();
  run_list("");
  EXPECT_SCREEN(8, 10, "Aufnahmenliste ist leer");
  EXPECT_SCREEN(10, 10, "Neue Aufnahme hinzufügen mit: N");
  EXPECT_EQ(ScriptDriver::attr(10, 40), kHot);

  // Enter and N lead to the new-relevé dialog; L has nothing to delete.
  for (const char* keys : {"{Enter}", "N"}) {
    run_list(keys);
    EXPECT_SCREEN(10, 4, "Neue Aufnahme erstellen:") << keys;
  }
  run_list("{Enter}{Esc}{Del}L");
  EXPECT_EQ(releve::list_state().KV_MODUS, ' ');
  EXPECT_SCREEN(8, 10, "Aufnahmenliste ist leer");
}

// Deleting frees the relevé's lines (code "########", line 0) and only
// those; the relevé vanishes from the list and the next one is current.
TEST_F(ReleveListTest, DeleteReleve) {
  make_standard_set();
  open_set();
  {
    ScriptDriver driver("{Down}L");
    run_list(driver);
    EXPECT_SCREEN(7, 3, "Aufnahme");
    EXPECT_SCREEN(7, 12, "PROJA002 Trockenrasen");
    EXPECT_SCREEN(9, 3, "mit sämtlichen Daten");
    EXPECT_SCREEN(9, 24, "unwiderruflich  L Ö S C H E N ?");
    EXPECT_EQ(ScriptDriver::attr(9, 24), 0x4F);  // FWARN2 w+/r
    EXPECT_SCREEN(13, 27, " Nein ");
    EXPECT_EQ(ScriptDriver::attr(13, 27), 0x0E);  // preselected: FWARN2's enhanced gr+/n
  }
  // Nein changes nothing.
  releves().go_top();
  run_list("{Down}L{Enter}");
  EXPECT_FALSE(releves().deleted());
  EXPECT_EQ(current_code(), "PROJA002");

  releves().go_top();
  run_list("{Down}L{Up}{Enter}");
  EXPECT_EQ(current_code(), "PROJA003");
  EXPECT_EQ(highlighted_row(), 7);
  EXPECT_SCREEN(6, 5, "PROJA001");
  EXPECT_SCREEN(7, 5, "PROJA003");
  EXPECT_SCREEN(8, 5, "        ");
  releves().go_to(2);
  EXPECT_TRUE(releves().deleted());

  store::Area& d = db().area(fileset::kAreaData);
  std::vector<std::string> lines;
  for (uint32_t r = 1; r <= d.record_count(); ++r) {
    d.go_to(r);
    lines.push_back(d.get("AUFNCODE") + "/" + d.get("ALFDNR") + "/" + rtrim(d.get("ARTNAME")));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"PROJA001/   1/Fagus sylvatica",
                                             "########/   0/Bromus erectus",
                                             "########/   0/Salvia pratensis",
                                             "PROJA003/   1/Caltha palustris"}));
}

// Deleting the last relevé leaves the one before it current; a relevé whose
// lines were typed in lower case loses them too.
TEST_F(ReleveListTest, DeleteLastReleveWithLowerCaseLines) {
  make_set({{"PROJA001", "Eins"}, {"PROJA002", "Zwei"}},
           {{"proja002", "F", "1", "Poa annua", 1}, {"PROJA002", "F", "1", "Poa trivialis", 2}});
  open_set();
  run_list("{Ctrl+PgDn}{Del}{Up}{Enter}");
  EXPECT_EQ(current_code(), "PROJA001");
  store::Area& d = db().area(fileset::kAreaData);
  for (uint32_t r = 1; r <= 2; ++r) {
    d.go_to(r);
    EXPECT_EQ(d.get("AUFNCODE"), "########");
  }
}

TEST_F(ReleveListTest, MarksAndSelectionDialog) {
  make_set({{"PROJA001", "Eins"}, {"PROJA002", "Zwei", "x"}, {"PROJA003", "Drei"}}, {});
  open_set();
  run_list("x");
  EXPECT_SCREEN(6, 3, "x");
  EXPECT_EQ(mark(1), "x");
  run_list("x");
  EXPECT_SCREEN(6, 3, " ");
  EXPECT_EQ(mark(1), " ");

  {
    ScriptDriver driver("{Down}u");
    run_list(driver);
    EXPECT_SCREEN(9, 35, "Auswahl von Aufnahmen");
    EXPECT_SCREEN(10, 25, "x Aufn. 'PROJA002' ex/inkludieren");
    EXPECT_SCREEN(13, 25, "* Auswahl invertieren (umkehren) ");
  }

  struct Case {
    const char* keys;
    std::vector<std::string> marks;
  };
  for (const Case& c : std::vector<Case>{
           {"U*", {"x", " ", "x"}},
           {"U+", {" ", " ", " "}},
           {"U-", {"x", "x", "x"}},
           {"{Down}{Down}Ux", {" ", "x", "x"}},
           {"U{Esc}", {" ", "x", " "}},
       }) {
    make_set({{"PROJA001", "Eins"}, {"PROJA002", "Zwei", "x"}, {"PROJA003", "Drei"}}, {});
    open_set();
    run_list(c.keys);
    const std::string current = current_code();
    EXPECT_EQ((std::vector<std::string>{mark(1), mark(2), mark(3)}), c.marks) << c.keys;
    // The dialog brings the relevé back that was current.
    EXPECT_EQ(current, std::string(c.keys).starts_with("{Down}") ? "PROJA003" : "PROJA001")
        << c.keys;
  }
}

// "Gehe zu": the entry's first character is upper-cased, the others must
// match; no match leaves the last relevé current.  A panel view returns to
// the normal list.
TEST_F(ReleveListTest, GoTo) {
  make_set({{"PROJA001", "Eins"}, {"PROJA002", "Zwei"}, {"Pwxyz003", "Drei"}, {"PROJA004", "Vier"}},
           {});
  open_set();
  {
    ScriptDriver driver("G");
    run_list(driver);
    EXPECT_SCREEN(12, 4, "Gehe zu Aufnahme Nr.: PROJA001");
  }
  struct Case {
    const char* keys;
    const char* current;
  };
  for (const Case& c : std::vector<Case>{
           {"G{Ctrl+Y}PROJA002{Enter}", "PROJA002"},
           {"G{Ctrl+Y}pwxyz003{Enter}", "Pwxyz003"},
           {"G{Ctrl+Y}proja002{Enter}", "PROJA004"},
           {"G{Ctrl+Y}PWXYZ003{Enter}", "PROJA004"},
           {"KG{Ctrl+Y}PROJA002{Enter}", "PROJA002"},
       }) {
    open_set();
    run_list(c.keys);
    EXPECT_EQ(current_code(), c.current) << c.keys;
    EXPECT_EQ(releve::list_state().KVIEW1, ' ') << c.keys;
    EXPECT_NE(ScriptDriver::ch(6, 12), 0xB3) << c.keys;  // normal view: no panel line
    EXPECT_EQ(ScriptDriver::text(12, 4, 7), std::string(7, ' ')) << c.keys;  // panel gone
  }
}

// The header panel: captions (X) and items without width show only their
// label, hidden items take no row, values follow ": ", a date column reads
// yyyy.mm.dd.
TEST_F(ReleveListTest, HeaderPanel) {
  make_standard_set({{"AUFNTAG", 'D', 8}});
  {
    store::WorkAreas w;
    w.select(1);
    ASSERT_TRUE(w.use(in_work("LIST.O5H")));
    w.current().go_to(2);
    w.current().replace("AUFNTAG", "19970514");
    w.close_all();
  }
  {
    fs::remove(in_work("LIST.O5K"));
    store::WorkAreas w;
    w.select(1);
    w.create(in_work("LIST.O5K"), fileset::header_def_fields());
    for (auto [name, type, len, label] : std::vector<std::tuple<const char*, const char*, int, const char*>>{
             {"", "X", 0, "Lage"},
             {"ORT", "C", 40, "Ort:"},
             {"AUTOR", "c", 20, "Versteckt:"},
             {"RASTER", "C", 0, "Ohne Breite:"},
             {"HOEHE", "n", 4, "Versteckt N:"},
             {"HOEHE", "N", 4, "Höhe:"},
             {"AUFNTAG", "D", 8, "Datum:"},
         }) {
      w.current().append_blank();
      w.current().replace("FIELD_NAME", name);
      w.current().replace("FIELD_TYPE", type);
      w.current().replace("FIELD_LEN", static_cast<double>(len));
      std::string l = cp437::lit(label);
      w.current().replace("K_BEZEICHN", std::string(22 - l.size(), ' ') + l);
    }
    w.close_all();
  }
  open_set();
  run_list("{Down}K");
  EXPECT_EQ(releve::list_state().KVIEW1, 'K');
  EXPECT_EQ(current_code(), "PROJA002");
  EXPECT_EQ(highlighted_row(), 7);  // the relevé stays on its row in the narrow list
  EXPECT_SCREEN(7, 3, "  PROJA00");
  EXPECT_EQ(ScriptDriver::ch(6, 12), 0xB3);
  EXPECT_EQ(ScriptDriver::ch(20, 12), 0xB3);
  EXPECT_EQ(ScriptDriver::attr(6, 12), 0x10);  // FARB_B2_DU n/b
  EXPECT_SCREEN(6, 14, "                  Lage");
  EXPECT_EQ(ScriptDriver::text(6, 36, 10), std::string(10, ' '));
  EXPECT_SCREEN(7, 14, "                  Ort:: Ort Trockenrasen  ");
  EXPECT_EQ(ScriptDriver::text(7, 56, 22), std::string(22, ' '));
  EXPECT_SCREEN(8, 14, "          Ohne Breite:  ");
  EXPECT_SCREEN(9, 14, "                 Höhe::  420  ");
  EXPECT_SCREEN(10, 14, "                Datum:: 1997.05.14 ");
  EXPECT_EQ(ScriptDriver::text(11, 14, 30), std::string(30, ' '));

  // Moving on shows the next relevé's values.
  run_list("{Down}{Down}K{Down}");
  EXPECT_EQ(current_code(), "PROJA003");
  EXPECT_SCREEN(7, 36, ": Ort Feuchtwiese   ");

  // The view menu goes back to the normal list.
  run_list("KA{Enter}");
  EXPECT_EQ(releve::list_state().KVIEW1, ' ');
}

TEST_F(ReleveListTest, FloristicPanel) {
  make_standard_set();
  open_set();
  releves().go_to(2);
  releve::FLORPANEL();
  EXPECT_SCREEN(6, 14, "F 2a   Bromus erectus ");
  EXPECT_SCREEN(7, 14, "F +    Salvia pratensis ");
  EXPECT_EQ(ScriptDriver::text(8, 14, 20), std::string(20, ' '));
  EXPECT_SCREEN(20, 14, "Datenzahl:    2");

  // The next relevé's lines replace the longer list.
  releves().go_to(3);
  releve::FLORPANEL();
  EXPECT_SCREEN(6, 14, "F 1    Caltha palustris ");
  EXPECT_EQ(ScriptDriver::text(7, 14, 30), std::string(30, ' '));
  EXPECT_SCREEN(20, 14, "Datenzahl:    1");
}

TEST_F(ReleveListTest, QuitQuestion) {
  make_standard_set();
  open_set();
  {
    ScriptDriver driver("q");
    run_list(driver);
    EXPECT_SCREEN(12, 22, "ORVEX beenden?");
    EXPECT_SCREEN(12, 39, " Ja   ");
    EXPECT_EQ(ScriptDriver::attr(12, 39), 0x6E);  // Ja preselected (FARB_ARTKA's enhanced)
  }
  // Nein (and Esc, which does not answer) go back to the list as it was.
  run_list("b{Esc}{Down}{Enter}");
  EXPECT_SCREEN(6, 5, "PROJA001");
  EXPECT_SCREEN(12, 22, "              ");

  ScriptDriver driver("Q{Enter}");
  try {
    driver.run([] { releve::releve_list(); });
    ADD_FAILURE() << "the list went on";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_FALSE(db().area(fileset::kAreaReleve).used());
}

TEST_F(ReleveListTest, MainMenu) {
  make_standard_set();
  open_set();
  {
    ScriptDriver driver("{Esc}");
    run_list(driver);
    EXPECT_SCREEN(5, 13, "Hauptmenü:");
    EXPECT_SCREEN(8, 9, " (Neue Datei erstellen)");
    EXPECT_SCREEN(11, 9, "    ────────");
    EXPECT_SCREEN(19, 9, " Beenden");
  }
  // Esc leaves the menu without an action; "(Hilfe)" does nothing.
  run_list("M{Esc}m{End}{Up}{Enter}");
  EXPECT_EQ(releve::list_state().KV_MODUS, ' ');
  EXPECT_SCREEN(6, 5, "PROJA001");

  ScriptDriver driver("{Esc}{End}{Enter}");
  try {
    driver.run([] { releve::releve_list(); });
    ADD_FAILURE() << "the list went on";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 0);
  }
}

TEST_F(ReleveListTest, HelpScreenAlsoOnF1) {
  make_standard_set();
  open_set();
  for (const char* keys : {"h", "{F1}", "G{F1}"}) {
    run_list(keys);
    EXPECT_SCREEN(7, 22, "Leider gibt es noch keine") << keys;
    EXPECT_SCREEN(8, 22, "eingebaute Hilfe-Funktion.") << keys;
    EXPECT_SCREEN(14, 22, "Weiter mit Eingabetaste ◄┘") << keys;
  }
  // Any key goes back to the screen as it was.
  run_list("h{Enter}");
  EXPECT_SCREEN(6, 5, "PROJA001 Buchenwald");
  EXPECT_SCREEN(8, 5, "PROJA003 Feuchtwiese");
}

TEST_F(ReleveListTest, TitleEdit) {
  make_standard_set();
  open_set();
  run_list("t{Ctrl+Y}Neuer Titel{Enter}");
  store::Area& o = db().area(fileset::kAreaOptions);
  EXPECT_EQ(rtrim(o.get("DATEITITEL")), "Neuer Titel");
  EXPECT_SCREEN(2, 15, "Neuer Titel ");

  run_list("TAnders{Esc}");
  EXPECT_EQ(rtrim(o.get("DATEITITEL")), "Neuer Titel");
  EXPECT_SCREEN(2, 15, "Neuer Titel ");
}

TEST_F(ReleveListTest, ColourEdit) {
  make_standard_set();
  open_set();
  run_list("F{Ctrl+Y}w/r{Enter}{Enter}{Enter}");
  EXPECT_EQ(settings().FTITEL, "w/r");
  EXPECT_EQ(ui::dialog_colors().FTITEL, "w/r");
  EXPECT_EQ(settings().FARB_N, "w/b,gr+/gr");
  // The next pass draws the legends in the new colour.
  run_list("");
  EXPECT_EQ(ScriptDriver::attr(24, 10), 0x47);
}

// The row a relevé stood on survives the redraw of a later pass; the
// physically last relevé is shown at the bottom of the list.
TEST_F(ReleveListTest, PositionKeptAcrossPasses) {
  std::vector<std::vector<std::string>> many;
  for (int i = 1; i <= 30; ++i) {
    char code[32];
    std::snprintf(code, sizeof code, "PROJA%03d", i);
    many.push_back({code, "Titel"});
  }
  make_set(many, {});
  open_set();
  // Twenty rows down the window has scrolled; three up leaves the relevé on
  // row 17, and the blank ends this pass.
  std::string keys;
  for (int i = 0; i < 20; ++i) keys += "{Down}";
  run_list(keys + "{Up}{Up}{Up} ");
  EXPECT_EQ(current_code(), "PROJA018");
  EXPECT_EQ(highlighted_row(), 17);

  run_list("{Ctrl+PgDn} ");
  EXPECT_EQ(current_code(), "PROJA030");
  EXPECT_EQ(highlighted_row(), 20);
}

}  // namespace
}  // namespace orvex
