// The whole program from start to quit, run after run over the same
// installation: a new file set made from the chooser reaches an empty relevé
// list and is left in order; the next runs list it in the chooser, newest
// opening first, and reopen it.
#include <gtest/gtest.h>

#include <sys/time.h>

#include <ctime>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "store/work_areas.h"
#include "support/program_fixture.h"

namespace orvex {
namespace {

using testsupport::ProgramFixture;

class FileSetScenarioTest : public ProgramFixture {
 protected:
  // Cells `col`.. of row `r` of the dump NAME, in code page 437.
  std::string dumped(const std::string& name, int r, int col, int len) {
    const std::string& dump = driver().dumps().at(name);
    std::size_t pos = 0;
    for (int i = 0; i < r; ++i) pos = dump.find('\n', pos) + 1;
    const std::string row = cp437::from_utf8(dump.substr(pos, dump.find('\n', pos) - pos));
    return row.substr(static_cast<std::size_t>(col), static_cast<std::size_t>(len));
  }

  void age(const std::string& name, int hours) {
    const std::time_t t = std::time(nullptr) - hours * 3600;
    const timeval tv[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimes((work_dir() + "/" + name).c_str(), tv), 0) << name;
  }

  char species_list_mark() {
    store::WorkAreas w;
    w.set_shared_open(true);
    EXPECT_TRUE(w.use(program_dir() + "/ORVEX5.O5X"));
    w.current().go_to(1);
    const char mark = w.current().get("ARTNAME")[0];
    w.close_all();
    return mark;
  }

  bool temp_files_left() {
    for (const std::string& f : files_in(temp_dir()))
      if (f.size() > 4 && (f.ends_with(".TMP") || f.ends_with(".tmp"))) return true;
    return false;
  }
};

TEST_F(FileSetScenarioTest, NewSetQuitReopenAndChooserOrder) {
  // Title, chooser, N: a new set, the empty relevé list, Q and Ja.
  ASSERT_EQ(run_script("{Enter}NPROJ{Enter}Erster Satz{Enter}{Dump:list}Q{Enter}"), 0);
  EXPECT_EQ(dumped("list", 1, 15, 8), "PROJ.O5O");
  EXPECT_EQ(dumped("list", 2, 15, 11), "Erster Satz");
  EXPECT_EQ(dumped("list", 8, 10, 23), "Aufnahmenliste ist leer");
  for (const char* ext : {".O5O", ".O5K", ".O5H", ".O5D", ".O5A"})
    EXPECT_TRUE(exists(work_dir() + "/PROJ" + ext)) << ext;
  EXPECT_FALSE(temp_files_left());
  EXPECT_EQ(species_list_mark(), ' ');

  ASSERT_EQ(run_script("{Enter}NZWEI{Enter}Zweiter Satz{Enter}Q{Enter}"), 0);
  age("PROJ.O5O", 2);
  age("ZWEI.O5O", 1);

  // The chooser lists both, the set used last on top; the second line
  // reopens PROJ.
  ASSERT_EQ(run_script("{Enter}{Dump:chooser}{Down}{Enter}{Dump:reopened}Q{Enter}"), 0);
  EXPECT_EQ(dumped("chooser", 6, 3, 25), "ZWEI.O5O     Zweiter Satz");
  EXPECT_EQ(dumped("chooser", 7, 3, 24), "PROJ.O5O     Erster Satz");
  EXPECT_EQ(dumped("reopened", 1, 15, 8), "PROJ.O5O");
  EXPECT_EQ(dumped("reopened", 2, 15, 11), "Erster Satz");
  EXPECT_EQ(dumped("reopened", 8, 10, 23), "Aufnahmenliste ist leer");
  EXPECT_FALSE(temp_files_left());

  // Opening rewrote PROJ's options table: now it comes first.  Esc in the
  // chooser ends the run in order.
  ASSERT_EQ(run_script("{Enter}{Dump:chooser}{Esc}"), 0);
  EXPECT_EQ(dumped("chooser", 6, 3, 8), "PROJ.O5O");
  EXPECT_EQ(dumped("chooser", 7, 3, 8), "ZWEI.O5O");
}

}  // namespace
}  // namespace orvex
