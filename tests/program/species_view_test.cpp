// The relevé data viewed by species: every line (free ones too) in name
// order, "Gehe zu Gattung:", the replacement of a name throughout the file
// set (also killed at every write), the choice of the list's side panel,
// and the normal ordering back on leaving.  The last test drives the backup
// and the view from the program's own menus.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fileset/tables.h"
#include "frame/frame.h"
#include "platform/file_seam_faults.h"
#include "releve/releve_list.h"
#include "releve/species_view.h"
#include "releve_save_fixture.h"
#include "store/work_areas.h"
#include "support/kill_points.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using frame::db;
using testsupport::DataRecord;
using testsupport::ScriptDriver;
using testsupport::StoredLine;

constexpr uint8_t kHighlight = 0x6E;  // FARB_N enhanced gr+/gr

class SpeciesViewTest : public testsupport::SaveFixture {
 protected:
  // Festuca rubra in two relevés and on a free line; names that only begin
  // like it or differ in case; SPCODE1 filled everywhere.
  void prepare() {
    make_set({"PROJA001", "projb002"},
             {{"PROJA001", 1, "Festuca rubra", "F", "2"},
              {"PROJA001", 2, "Achillea millefolium", "F", "1"},
              {"########", 0, "Festuca rubra", "F", "1"},
              {"projb002", 1, "Festuca rubra agg.", "F", "+"},
              {"projb002", 2, "Festuca rubra", "B", "1"},
              {"projb002", 3, "FESTUCA RUBRA", "F", "r"},
              {"PROJA001", 3, "Galium verum", "F", "1"},
              {"projb002", 4, "Zea mays", "F", "1"}});
    store::WorkAreas w;
    w.select(1);
    ASSERT_TRUE(w.use(table_path('D')));
    for (w.current().go_top(); !w.current().eof(); w.current().skip())
      w.current().replace("SPCODE1", "C" + std::to_string(w.current().recno()));
    w.close_all();
    open_set();
  }

  static store::Area& data() { return db().area(fileset::kAreaData); }
  static std::string current_name() {
    return data().eof() ? "<eof>" : testsupport::rtrim(data().get("ARTNAME"));
  }
  // Runs the view; true when it ended (false: it waited for more keys).
  static bool view(std::string_view keys) {
    ScriptDriver driver(keys);
    return driver.run([] { releve::ARTANSICHT(); });
  }
  // The browse row (2..21) drawn highlighted.
  static int highlighted_row() {
    for (int r = 2; r <= 21; ++r)
      if (ScriptDriver::attr(r, 3) == kHighlight) return r;
    return -1;
  }
  static std::string code_of(uint32_t recno) {
    data().go_to(recno);
    return testsupport::rtrim(data().get("SPCODE1"));
  }
};

// The screen, every line in upper-cased name order with the free line
// among them, then Esc: the normal ordering again and no ordering file
// left behind.
TEST_F(SpeciesViewTest, ListsEveryLineByNameAndRestoresTheNormalOrdering) {
  prepare();
  EXPECT_FALSE(view(""));
  EXPECT_SCREEN(0, 2, "Aufnahmedatenansicht nach Arten");
  EXPECT_EQ(ScriptDriver::row(23),
            " Blättern mit: ↓↑  Bild↓↑   zur 1.Art: Strg+Bild↑  zur letzten Art: Strg+Bild↓  ");
  EXPECT_SCREEN(24, 1, "Esc: zurück zur Normalansicht    Gehe zu    Ersetzen");
  EXPECT_SCREEN(1, 1, "┌");
  EXPECT_SCREEN(22, 78, "┘");
  // Name, relevé code, layer letter, cover, species code; one blank between.
  auto row = [](std::string name, std::string code, std::string layer, std::string cover,
                std::string species_code) {
    name.resize(50, ' ');
    cover.resize(4, ' ');
    species_code.resize(8, ' ');
    return name + " " + code + " " + layer + " " + cover + " " + species_code;
  };
  const std::vector<std::string> rows = {
      row("Achillea millefolium", "PROJA001", "F", "1", "C2"),
      row("Festuca rubra", "PROJA001", "F", "2", "C1"),
      row("Festuca rubra", "########", "F", "1", "C3"),
      row("Festuca rubra", "projb002", "B", "1", "C5"),
      row("FESTUCA RUBRA", "projb002", "F", "r", "C6"),
      row("Festuca rubra agg.", "projb002", "F", "+", "C4"),
      row("Galium verum", "PROJA001", "F", "1", "C7"),
      row("Zea mays", "projb002", "F", "1", "C8"),
  };
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(ScriptDriver::text(2 + static_cast<int>(i), 3, 75), rows[i]) << i;
  EXPECT_EQ(highlighted_row(), 2);

  open_set();
  const std::size_t temp_files = files_in(temp_dir()).size();
  EXPECT_TRUE(view("{Down}{Enter}"));
  EXPECT_SCREEN(10, 20, "zurück zur Normalansicht");
  EXPECT_EQ(data().order_key_text(), fileset::kKeyReleveData);
  EXPECT_TRUE(data().seek(fileset::releve_lines_key("PROJB002")));
  EXPECT_EQ(current_name(), "Festuca rubra agg.");
  EXPECT_EQ(files_in(temp_dir()).size(), temp_files);
}

TEST_F(SpeciesViewTest, EmptyTableShowsLeer) {
  make_set({}, {});
  open_set();
  EXPECT_FALSE(view("E"));
  EXPECT_SCREEN(4, 10, "leer");
  EXPECT_TRUE(view("{Esc}"));
}

// "Gehe zu Gattung:": the first name beginning with the text in any case,
// else the line before the place it would take; Esc or nothing stays.
TEST_F(SpeciesViewTest, GoToGenus) {
  prepare();
  struct Case {
    const char* keys;
    const char* name;
    uint32_t recno;
  };
  const std::vector<Case> cases = {
      {"Gfes{Enter}", "Festuca rubra", 1},
      {"{Down}{Down}{Down}{Down}Gfestuca rubra a{Enter}", "Festuca rubra agg.", 4},
      {"Gfz{Enter}", "Festuca rubra agg.", 4},
      {"Gzz{Enter}", "Zea mays", 8},
      {"{Ctrl+PgDn}Gaa{Enter}", "Achillea millefolium", 2},
      {"{Down}{Down}Gfes{Esc}", "Festuca rubra", 3},
      {"{Down}{Down}G{Enter}", "Festuca rubra", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    open_set();
    EXPECT_FALSE(view(c.keys));
    EXPECT_EQ(current_name(), c.name);
    EXPECT_EQ(data().recno(), c.recno);
    const int r = highlighted_row();
    ASSERT_GE(r, 2);
    EXPECT_EQ(ScriptDriver::text(r, 3, 50).substr(0, std::string(c.name).size()), c.name);
  }
  open_set();
  EXPECT_FALSE(view("G"));
  EXPECT_SCREEN(12, 4, "Gehe zu Gattung:");
}

// Festuca rubra becomes Festuca nigrescens on every line of that exact name
// (both relevés, the free line), codes blank; the highlight on the first
// new line.  Names that only begin like it or differ in case stay.
TEST_F(SpeciesViewTest, ReplacesTheNameEverywhere) {
  prepare();
  EXPECT_FALSE(view("{Down}E"));
  EXPECT_SCREEN(7, 30, "Ersetzen von Artnamen");
  EXPECT_SCREEN(8, 4, "Sämtliche Vorkommen von:");
  EXPECT_SCREEN(9, 7, "Festuca rubra" + std::string(37, ' ') + " C1");
  EXPECT_SCREEN(10, 4, "werden ersetzt durch:");
  EXPECT_SCREEN(11, 7, "Festuca rubra ");
  EXPECT_SCREEN(13, 4, "Abrechen mit: Esc         Durchführen mit: ◄┘");

  open_set();
  EXPECT_FALSE(view("{Down}E  Festuca nigrescens{Enter}"));
  EXPECT_EQ(current_name(), "Festuca nigrescens");
  EXPECT_EQ(data().recno(), 1u);
  EXPECT_EQ(highlighted_row(), 3);
  EXPECT_SCREEN(3, 3, "Festuca nigrescens");
  EXPECT_SCREEN(6, 3, "FESTUCA RUBRA");

  const std::vector<std::string> names = {"Festuca nigrescens", "Achillea millefolium",
                                          "Festuca nigrescens", "Festuca rubra agg.",
                                          "Festuca nigrescens", "FESTUCA RUBRA",
                                          "Galium verum",       "Zea mays"};
  const std::vector<DataRecord> records = data_records();
  ASSERT_EQ(records.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(records[i].line.name, names[i]) << i;
    const uint32_t recno = static_cast<uint32_t>(i + 1);
    EXPECT_EQ(code_of(recno), names[i] == "Festuca nigrescens" ? "" : "C" + std::to_string(recno));
  }
  db().close_all();
  EXPECT_EQ(outside_reader_problems(), "");
}

// Only Enter with a new, non-empty name replaces; a name differing only in
// case is new.
TEST_F(SpeciesViewTest, WhatCountsAsAReplacement) {
  struct Case {
    const char* keys;
    const char* first_name;  // of record 1 afterwards
  };
  const std::vector<Case> cases = {
      {"{Down}EFestuca Rubra{Enter}", "Festuca Rubra"},
      {"{Down}EFestuca nigrescens{Esc}", "Festuca rubra"},
      {"{Down}E{Enter}", "Festuca rubra"},
      {"{Down}E {Enter}", "Festuca rubra"},
      {"{Down}E{Right}{Enter}", "Festuca rubra"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    prepare();
    EXPECT_FALSE(view(c.keys));
    data().go_to(1);
    EXPECT_EQ(current_name(), c.first_name);
    EXPECT_EQ(code_of(1), std::string(c.first_name) == "Festuca rubra" ? "C1" : "");
    data().go_to(3);
    EXPECT_EQ(current_name(), c.first_name);
  }
}

// "Floristische Daten einblenden" and Esc: the list shows the floristic
// panel; Esc in the panel menu changes nothing.
TEST_F(SpeciesViewTest, PanelChoiceTakesEffectInTheList) {
  prepare();
  releve::list_actions().species_view = [] { releve::ARTANSICHT(); };
  struct Case {
    const char* keys;
    char mode;
  };
  for (const Case& c : std::vector<Case>{{"A{Down}{Down}{Enter}", 'E'},
                                         {"A{Down}{Enter}", 'K'},
                                         {"A{Esc}", ' '}}) {
    SCOPED_TRACE(c.keys);
    open_set();
    ScriptDriver driver("A{Down}{Down}{Enter}" + std::string(c.keys) + "{Esc}");
    EXPECT_FALSE(driver.run([] { releve::releve_list(); }));
    EXPECT_EQ(releve::list_state().KVIEW1, c.mode);
    if (c.mode == 'E') {
      EXPECT_SCREEN(6, 14, "F 2    Festuca rubra");
      EXPECT_SCREEN(20, 14, "Datenzahl:");
    }
  }
  releve::list_actions().species_view = nullptr;
}

// A replacement killed at every write and sync: after the next opening
// every line has its old name or every line the new one, nothing else
// changed, and the tables as checked read by the outside reader (one run
// for each series).
TEST_F(SpeciesViewTest, KilledReplacementLeavesOldOrNewNames) {
  prepare();
  const std::vector<DataRecord> before = data_records();
  std::vector<DataRecord> after = before;
  for (DataRecord& r : after)
    if (r.line.name == "Festuca rubra") r.line.name = "Festuca nigrescens";
  db().close_all();
  const testsupport::DirectorySnapshot snapshot(work_dir(), root() + "/snapshot");

  for (auto fault : {platform::FaultySeam::Fault::kExitOnWrite,
                     platform::FaultySeam::Fault::kExitOnSync}) {
    std::vector<std::string> copies;
    const testsupport::KillSeries series = testsupport::run_kill_series(
        fault == platform::FaultySeam::Fault::kExitOnWrite ? "write" : "sync",
        [&] {
          frame::reset_program_state();
          snapshot.restore();
        },
        // The child opens the set as the view leaves it and replaces with
        // the fault armed.  Every file is opened through the seam, so the
        // fault reaches the tables' own writes and syncs.
        [&](int n) {
          platform::FaultySeam seam;
          platform::ScopedFileSeam use(seam);
          open_set();
          db().select(fileset::kAreaData);
          db().create_index(releve::kKeyDataBySpecies, frame::O5TEMPF());
          seam.set_partial_bytes(3);
          seam.arm(fault, n);
          releve::replace_species_name(data(), "Festuca rubra", "Festuca nigrescens");
          return seam.fired() ? 5 : 0;
        },
        [&](int, bool completed) {
          open_set();
          const std::vector<DataRecord> now = data_records();
          EXPECT_EQ(now.size(), before.size());
          if (now.size() != before.size()) return true;
          bool is_old = true, is_new = true;
          for (std::size_t i = 0; i < now.size(); ++i) {
            is_old = is_old && now[i].line == before[i].line;
            is_new = is_new && now[i].line == after[i].line;
          }
          EXPECT_TRUE(is_old || is_new);
          if (completed) {
            EXPECT_TRUE(is_new);
          }
          EXPECT_FALSE(exists(in_work("SAVE.O5J")));
          db().close_all();
          for (char letter : std::string("DH")) {
            copies.push_back(root() + "/read-" + std::to_string(copies.size()) + ".dbf");
            fs::copy_file(table_path(letter), copies.back(), fs::copy_options::overwrite_existing);
          }
          return completed;
        });
    if (HasFailure()) return;
    EXPECT_EQ(testsupport::dbfread_problems(copies), "");
    EXPECT_TRUE(series.completed);
    EXPECT_GE(series.killed, 2);
  }
}

// From the program's own screens: the main menu's backup to B:, then the
// view menu's " Arten alphabetisch ", a replacement, the floristic panel,
// back to the list, quit.
TEST_F(SpeciesViewTest, BothFromTheProgramsMenus) {
  prepare();
  db().close_all();
  frame::reset_program_state();
  fs::create_directories(root() + "/stick");
  restart_drives("B=" + root() + "/stick");
  const std::string script =
      "{Enter}{Enter}"
      "{Esc}{Down}{Down}{Enter}b{Enter}"
      "A{Down}{Down}{Enter}{Down}EFestuca nigrescens{Enter}{Dump:view}"
      "A{Down}{Down}{Enter}{Esc}{Dump:list}"
      "Q{Enter}";
  ASSERT_EQ(run_script(script), 0);
  const auto& dumps = driver().dumps();
  EXPECT_EQ(files_in(root() + "/stick").size(), 5u);
  EXPECT_NE(dumps.at("view").find("Festuca nigrescens"), std::string::npos);
  EXPECT_NE(dumps.at("list").find("Datenzahl:"), std::string::npos);
  open_set();
  EXPECT_EQ(data_records()[0].line.name, "Festuca nigrescens");
}

}  // namespace
}  // namespace orvex
