// The file chooser: which files it lists and in what order, the titles and
// the in-use text (a second process holding a table), the keys that end the
// list, and the drive and directory choices with their effect on the current
// drive and directory.
#include <gtest/gtest.h>

#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fileset/chooser.h"
#include "fileset/fileset.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "platform/dos_services.h"
#include "store/work_areas.h"
#include "support/other_workstation.h"
#include "support/program_fixture.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/pick_list.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using frame::db;
using frame::settings;
using testsupport::ProgramFixture;
using testsupport::ScriptDriver;

std::string pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

// Local time -> "yyyy.mm.dd" as the listing shows it.
std::string date_of(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y.%m.%d", &tm);
  return buf;
}

class ChooserTest : public ProgramFixture {
 protected:
  void start() {
    reset_state();
    frame::S5INI();
    fs::create_directories(temp_dir());
    settings().O5TEMPDIR = dos(temp_dir());
  }


  // An options table with a title (only the .O5O unless `full`).
  void make_set(const std::string& dir, const std::string& name, bool full = false) {
    make_file_set(name, full ? "OKHDA" : "O", dir);
    store::WorkAreas w;
    w.select(1);
    ASSERT_TRUE(w.use(dir + "/" + name + ".O5O"));
    w.current().go_top();
    w.current().replace("DATEITITEL", "Titel von " + name);
    w.close_all();
  }

  static void set_mtime(const std::string& path, std::time_t t) {
    const timeval tv[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimes(path.c_str(), tv), 0) << path;
  }

  std::string list_line(const std::string& name, const std::string& title, std::time_t t) {
    return pad(name, 12) + " " + pad(title, 50) + " " + date_of(t);
  }

  static std::string run_datman(std::string_view keys) {
    std::string result = "<abandoned>";
    ScriptDriver driver(keys);
    EXPECT_TRUE(driver.run([&] { result = fileset::DATMAN(); })) << keys;
    return result;
  }
};

// Newest first by date and time, equal stamps by name; only files whose name
// holds ".O5O" (no directories, no other files).  Opening a set rewrites its
// options table, which moves it to the top.
TEST_F(ChooserTest, ListsOptionsTablesNewestFirst) {
  const std::time_t now = std::time(nullptr);
  const std::time_t day = 24 * 3600;
  make_set(work_dir(), "BETA", true);
  make_set(work_dir(), "ALPHA");
  make_set(work_dir(), "GAMMA");
  fs::create_directories(in_work("DIR.O5O"));
  std::ofstream(in_work("NOTES.TXT")) << "x";
  set_mtime(in_work("BETA.O5O"), now - 3 * day);
  set_mtime(in_work("ALPHA.O5O"), now - 2 * day);
  set_mtime(in_work("GAMMA.O5O"), now - 2 * day);
  start();
  EXPECT_EQ(fileset::file_list_lines(),
            (std::vector<std::string>{list_line("ALPHA.O5O", "Titel von ALPHA", now - 2 * day),
                                      list_line("GAMMA.O5O", "Titel von GAMMA", now - 2 * day),
                                      list_line("BETA.O5O", "Titel von BETA", now - 3 * day)}));

  std::string path;
  const std::string opening_day = date_of(std::time(nullptr));
  {
    ScriptDriver driver("");
    ASSERT_TRUE(driver.run([&] { path = fileset::DATEILADEN("BETA.O5O"); }));
  }
  ASSERT_EQ(path, "BETA.O5O");
  db().close_all();  // the open set's own table would read as in use
  const std::vector<std::string> after = fileset::file_list_lines();
  const std::string today = date_of(std::time(nullptr));
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0].substr(0, 12), pad("BETA.O5O", 12));
  // The file's stamp is the host's: the day the opening began, or the next
  // one when midnight fell in between.
  const std::string stamped = after[0].substr(64);
  EXPECT_TRUE(stamped == opening_day || stamped == today) << stamped;

  // The sort key: later stamps give smaller keys.
  EXPECT_LT(fileset::chooser_sort_key("2024.01.02", "00:00:00"),
            fileset::chooser_sort_key("2024.01.01", "23:59:58"));
}

// An empty directory lists "(keine Dateien)"; the keys that end the list.
TEST_F(ChooserTest, EmptyDirectoryAndEndingKeys) {
  start();
  EXPECT_EQ(fileset::file_list_lines(), std::vector<std::string>{"(keine Dateien)"});
  struct Case {
    const char* keys;
    const char* result;
  };
  for (const Case& c : {Case{"{Enter}", "(keine Datei"}, Case{"N", "<<>>"}, Case{"n", "<<>>"},
                        Case{"x{Esc}", ""}}) {
    start();
    EXPECT_EQ(run_datman(c.keys), c.result) << c.keys;
  }
  EXPECT_EQ(ScriptDriver::text(0, 0, 21), "Aufnahmedatei öffnen:");
  EXPECT_EQ(ScriptDriver::text(2, 3, 15), "Laufwerk   : C:");
  EXPECT_EQ(ScriptDriver::text(3, 16, 60), pad(platform::DIRNAME(), 60));
  EXPECT_EQ(ScriptDriver::text(6, 3, 15), "(keine Dateien)");

  // The callback looks at the last key only once a key came to the list: an
  // Enter left over from the screen before must not choose.
  const std::vector<std::pair<int, int>> keys = {
      {ui::key::kEnter, 1}, {ui::key::kEsc, 0}, {'v', 0}, {'V', 0}, {'l', 0},
      {'L', 0},             {'n', 0},           {'N', 0}, {'x', 2}, {ui::key::kDown, 2}};
  for (const auto& [k, expected] : keys) {
    ui::keyboard().set_last_key(k);
    EXPECT_EQ(fileset::DATEIWAHLF(ui::kPickOtherKey, 1, 0), expected) << k;
  }
  ui::keyboard().set_last_key(ui::key::kEnter);
  EXPECT_EQ(fileset::DATEIWAHLF(ui::kPickIdle, 1, 0), ui::kPickContinue);
}

// A table another process holds exclusively, and a ".O5O" table without a
// title field, both read "(Datei in Verwendung)".
TEST_F(ChooserTest, TableHeldByAnotherProcessIsInUse) {
  make_set(work_dir(), "HELD");
  make_set(work_dir(), "FREE");
  {
    store::WorkAreas w;
    w.select(1);
    w.create(in_work("OTHER.O5O"), {{"NAME", 'C', 10}});
    w.close_all();
  }
  testsupport::OtherWorkstation other(in_work("HELD.O5O"), testsupport::OtherWorkstation::kExclusive);
  ASSERT_EQ(other.state(), testsupport::OtherWorkstation::kOpen);
  start();
  const std::vector<std::string> lines = fileset::file_list_lines();
  other.release();

  const std::string in_use = "(Datei in Verwendung)" + std::string(29, ' ');
  ASSERT_EQ(lines.size(), 3u);
  for (const std::string& line : lines) {
    const std::string name = line.substr(0, 12);
    const std::string title = line.substr(13, 50);
    if (name == pad("FREE.O5O", 12)) {
      EXPECT_EQ(title, pad("Titel von FREE", 50));
    } else {
      EXPECT_EQ(title, in_use) << name;
    }
  }
  // Once the other process is gone the title comes back.
  EXPECT_NE(fileset::file_list_lines()[0].find("Titel von"), std::string::npos);
}

// Drives: diskette drives by name, others by volume label; the list starts
// on the current drive; a choice makes the drive current, Left ends without
// one.
TEST_F(ChooserTest, DriveChoice) {
  fs::create_directories(root() + "/floppy");
  fs::create_directories(root() + "/ddrive");
  std::ofstream(root() + "/.orvex-label") << "Programm\n";
  std::ofstream(root() + "/ddrive/.orvex-label") << "VEGDATA\n";
  restart_drives("A=" + root() + "/floppy;C=" + root() + ";D=" + root() + "/ddrive");
  start();
  std::string letter = "<abandoned>";
  {
    ScriptDriver driver("{Dump:list}{Left}");
    ASSERT_TRUE(driver.run([&] { letter = fileset::LAUFWAHL(6, 6, 21, 43); }));
    EXPECT_EQ(letter, "");
    EXPECT_EQ(platform::DRIVENAME(), "C");
  }
  EXPECT_EQ(ScriptDriver::text(6, 11, 16), "Laufwerk wählen:");
  EXPECT_EQ(ScriptDriver::text(7, 8, 11), "A: Diskette");
  EXPECT_EQ(ScriptDriver::text(8, 8, 11), "C: PROGRAMM");
  EXPECT_EQ(ScriptDriver::text(9, 8, 11), "D: VEGDATA ");
  ScriptDriver driver("{Down}{Enter}");
  ASSERT_TRUE(driver.run([&] { letter = fileset::LAUFWAHL(6, 6, 21, 43); }));
  EXPECT_EQ(letter, "D");
  EXPECT_EQ(platform::DRIVENAME(), "D");
}

// Directories: the parent line first (not at a root), subdirectories sorted,
// names beginning with "." left out; choosing changes the directory.
TEST_F(ChooserTest, DirectoryChoice) {
  for (const char* d : {"beta", "alpha", ".hidden"}) fs::create_directories(in_work(d));
  make_set(in_work("alpha"), "INNER");
  start();
  const std::string start_dir = platform::DIRNAME();
  std::string name = "<abandoned>";
  {
    ScriptDriver driver("{Down}{Enter}");
    ASSERT_TRUE(driver.run([&] { name = fileset::VERZWAHL(6, 6, 21, 43); }));
  }
  EXPECT_EQ(ScriptDriver::text(7, 8, 31), "[..] Übergeordnetes Verzeichnis");
  EXPECT_EQ(ScriptDriver::text(8, 8, 8), "[alpha] ");
  EXPECT_EQ(ScriptDriver::text(9, 8, 8), "[beta]  ");
  EXPECT_EQ(ScriptDriver::text(10, 8, 8), std::string(8, ' '));
  EXPECT_EQ(name, "alpha");
  EXPECT_EQ(platform::DIRNAME(), start_dir + "\\alpha");
  // A directory without subdirectories offers only the parent; Right ends
  // the list without a choice.
  {
    ScriptDriver driver("{Right}");
    ASSERT_TRUE(driver.run([&] { name = fileset::VERZWAHL(6, 6, 21, 43); }));
  }
  EXPECT_EQ(name, "");
  EXPECT_EQ(platform::DIRNAME(), start_dir + "\\alpha");
  EXPECT_EQ(ScriptDriver::text(7, 8, 31), "[..] Übergeordnetes Verzeichnis");
  EXPECT_EQ(ScriptDriver::text(8, 8, 8), std::string(8, ' '));
  {
    ScriptDriver driver("{Enter}");
    ASSERT_TRUE(driver.run([&] { name = fileset::VERZWAHL(6, 6, 21, 43); }));
  }
  EXPECT_EQ(name, "..");
  EXPECT_EQ(platform::DIRNAME(), start_dir);

  // Through the file list: V, the directory, then the set found there.
  start();
  EXPECT_EQ(run_datman("V{Down}{Enter}{Enter}"), "INNER.O5O");
  EXPECT_EQ(platform::DIRNAME(), start_dir + "\\alpha");

  // At a drive's root there is no parent line.
  fs::create_directories(root() + "/ddrive/x");
  restart_drives("D=" + root() + "/ddrive");
  start();
  ASSERT_TRUE(platform::CHDRIVE("D"));
  ASSERT_EQ(platform::DIRNAME(), "\\");
  ScriptDriver driver("{Dump:root}{Esc}");
  ASSERT_TRUE(driver.run([&] { name = fileset::VERZWAHL(6, 6, 21, 43); }));
  EXPECT_EQ(name, "");
  EXPECT_EQ(ScriptDriver::text(7, 8, 4), "[x] ");
  EXPECT_EQ(ScriptDriver::text(8, 8, 4), "    ");
}

}  // namespace
}  // namespace orvex
