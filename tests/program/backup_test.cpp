// The backup copy to another drive: only visible records, the tables in
// area order under the set's name in the target drive's current directory,
// the drive and space checks, one overwrite question, and a target that
// fills up half-way leaving no table that looks like a finished copy.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fileset/backup.h"
#include "frame/error_screens.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "platform/file_seam_faults.h"
#include "app/program_entry.h"
#include "releve_save_fixture.h"
#include "store/dbf_table.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using frame::db;
using testsupport::ScriptDriver;

const std::vector<std::string> kExts = {"O5A", "O5H", "O5K", "O5O", "O5D"};

class BackupTest : public testsupport::SaveFixture {
 protected:
  std::string stick() const { return root() + "/stick"; }
  std::string on_stick(const std::string& ext) const { return stick() + "/SAVE." + ext; }

  // Two relevés, lines among free lines; `deleted` more lines marked
  // deleted at the end of the relevé data.  Drive B: is the stick, or the
  // drives are mapped as `drives` says.
  void prepare(int deleted = 2, const std::string& drives = {}) {
    fs::create_directories(stick());
    restart_drives(drives.empty() ? "B=" + stick() : drives);
    std::vector<testsupport::StoredLine> lines = {{"PROJA001", 1, "Acer campestre", "B", "1"},
                                                 {"########", 0, "Alt", "F", "1"},
                                                 {"PROJA002", 1, "Betula pendula", "A", "2"},
                                                 {"PROJA001", 2, "Carex flacca", "F", "+"}};
    for (int i = 0; i < deleted; ++i) lines.push_back({"PROJA002", 2 + i, "Weg", "F", "1"});
    make_set({"PROJA001", "PROJA002"}, lines);
    if (deleted > 0) {
      store::WorkAreas w;
      w.select(1);
      ASSERT_TRUE(w.use(table_path('D')));
      for (uint32_t r = 5; r <= w.current().record_count(); ++r) {
        w.current().go_to(r);
        w.current().delete_record();
      }
    }
    open_set();
  }
  // The set opened as the file-set dialogue leaves it: its name in the
  // settings record.
  void open_set() {
    SaveFixture::open_set();
    frame::settings().AUFNLIDB = "SAVE.O5O";
    frame::settings().AUFNLI = "SAVE.O5O";
  }

  // SICHKOPIE under the keys, a failure routed to the error screens as the
  // program does.  -2: returned; -1: waited for more keys; else exit code.
  static int backup(const std::string& keys) {
    ScriptDriver driver(keys);
    try {
      const bool returned = driver.run([] {
        try {
          fileset::SICHKOPIE();
        } catch (const ProgramExit&) {
          throw;
        } catch (...) {
          frame::route_failure(std::current_exception());
        }
      });
      return returned ? -2 : -1;
    } catch (const ProgramExit& e) {
      return e.code;
    }
  }

  // Visible records of a table as the engine reads them; -1 when it does
  // not open.
  static int visible_records(const std::string& path) {
    try {
      store::WorkAreas w;
      w.select(1);
      if (!w.use(path)) return -1;
      int n = 0;
      for (w.current().go_top(); !w.current().eof(); w.current().skip()) ++n;
      return n;
    } catch (const std::exception&) {
      return -1;
    }
  }
};

// "b" backs up to B:, every table in area order, the relevé data without
// its deleted records and so smaller than the open table; nothing else is
// left on the stick, and an outside reader reads every copy.
TEST_F(BackupTest, CopiesTheVisibleRecordsOfEveryTable) {
  prepare(3);
  EXPECT_EQ(backup("b{Enter}"), -2);
  EXPECT_SCREEN(4, 12, "Sicherungskopie auf Diskette erstellen:");
  for (int i = 0; i < 5; ++i)
    EXPECT_SCREEN(6 + i, 12, "B:SAVE." + kExts[static_cast<size_t>(i)] + " kopiert.");

  std::vector<std::string> copies;
  for (const std::string& ext : kExts) copies.push_back(on_stick(ext));
  std::vector<std::string> names;
  for (const std::string& c : copies) names.push_back(fs::path(c).filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(files_in(stick()), names);

  EXPECT_LT(fs::file_size(on_stick("O5D")), fs::file_size(table_path('D')));
  EXPECT_EQ(visible_records(on_stick("O5D")), 4);
  store::WorkAreas w;
  w.select(1);
  ASSERT_TRUE(w.use(on_stick("O5D")));
  EXPECT_EQ(w.current().record_count(), 4u);
  w.close_all();
  EXPECT_EQ(visible_records(on_stick("O5H")), 2);
  EXPECT_EQ(testsupport::dbfread_problems(copies), "");
}

// Refusals before anything is copied: Esc, a blank drive, an unmapped
// drive, a mapped drive whose directory is missing, and the set's own
// directory as the target.
TEST_F(BackupTest, RefusalsCopyNothing) {
  struct Case {
    const char* keys;
    const char* message;  // at row 8, column 14; null: none
  };
  const std::vector<Case> cases = {
      {"{Esc}", nullptr},
      {" {Enter}", nullptr},
      {"x{Enter}", "Laufwerk X: nicht bereit!"},
      {"q{Enter}", "Laufwerk Q: nicht bereit!"},
      {"w{Enter}", "Ziel ist die geöffnete Datei selbst!"},
  };
  prepare(0, "B=" + stick() + ";Q=" + root() + "/gone;W=" + work_dir());
  const auto before = fs::file_size(table_path('D'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // The message waits for its OK.
    EXPECT_EQ(backup(std::string(c.keys) + (c.message ? "{Enter}" : "")), -2);
    if (c.message) {
      EXPECT_SCREEN(8, 14, c.message);
    }
    EXPECT_TRUE(files_in(stick()).empty());
    EXPECT_EQ(fs::file_size(table_path('D')), before);
  }
}

// One question, for the first target that exists; Ja holds for the rest,
// Nein stops at once and keeps what was copied before.
TEST_F(BackupTest, OverwriteQuestionIsAskedOnce) {
  prepare(0);
  for (bool yes : {true, false}) {
    SCOPED_TRACE(yes);
    fs::remove_all(stick());
    fs::create_directories(stick());
    for (const char* ext : {"O5H", "O5D"}) std::ofstream(on_stick(ext)) << "old";
    // A second question would wait for a key the script does not have.
    EXPECT_EQ(backup(yes ? "b{Enter}{Enter}" : "b{Enter}{Down}{Enter}"), -2);
    EXPECT_TRUE(fs::exists(on_stick("O5A")));
    if (yes) {
      EXPECT_EQ(visible_records(on_stick("O5H")), 2);
      EXPECT_EQ(visible_records(on_stick("O5D")), 4);
      EXPECT_TRUE(fs::exists(on_stick("O5K")));
      EXPECT_TRUE(fs::exists(on_stick("O5O")));
    } else {
      EXPECT_EQ(fs::file_size(on_stick("O5H")), 3u);
      EXPECT_EQ(fs::file_size(on_stick("O5D")), 3u);
      EXPECT_FALSE(fs::exists(on_stick("O5K")));
      EXPECT_FALSE(fs::exists(on_stick("O5O")));
      EXPECT_SCREEN(6, 30, " Existiert bereits. Überschreiben?");
    }
  }
}

// The required space counts the deleted records: a target with room for
// the visible records but not for the tables as they lie on disk is
// refused.  Needs a small file system of its own (root may mount one).
TEST_F(BackupTest, FreeSpaceCheckCountsDeletedRecords) {
  prepare(3000);
  fs::create_directories(stick());
  if (::mount("tmpfs", stick().c_str(), "tmpfs", 0, "size=128k") != 0)
    GTEST_SKIP() << "no small file system can be mounted here";
  struct Unmount {
    std::string dir;
    ~Unmount() { ::umount(dir.c_str()); }
  } unmount{stick()};
  ASSERT_GT(fs::file_size(table_path('D')), 200'000u);
  EXPECT_EQ(backup("b{Enter}{Enter}"), -2);
  EXPECT_SCREEN(8, 14, "Zuwenig freier Speicherplatz!");
  EXPECT_TRUE(files_in(stick()).empty());
}

// The target fills up at every write in turn: the error screen says so,
// and the stick holds only whole copies of the tables finished before,
// never a part of one under a table's name nor a temporary file.
TEST_F(BackupTest, FullTargetLeavesNoTableThatLooksComplete) {
  prepare(0);
  bool completed = false;
  for (int n = 1; n < 100 && !completed; ++n) {
    SCOPED_TRACE(n);
    fs::remove_all(stick());
    fs::create_directories(stick());
    open_set();
    platform::FaultySeam seam;
    seam.set_path_filter(stick());
    seam.set_sticky(true);
    seam.arm(platform::FaultySeam::Fault::kFailWrite, n);
    int exit_code;
    {
      platform::ScopedFileSeam use(seam);
      exit_code = backup("b{Enter}{Enter}");
    }
    completed = !seam.fired();
    if (completed) {
      EXPECT_EQ(exit_code, -2);
      EXPECT_EQ(files_in(stick()).size(), 5u);
      break;
    }
    EXPECT_EQ(exit_code, frame::kErrorExit);
    EXPECT_NE(ScriptDriver::dump().find("disk full"), std::string::npos);
    frame::reset_program_state();
    for (const std::string& name : files_in(stick())) {
      const std::string ext = name.size() > 5 ? name.substr(name.size() - 3) : "";
      const bool table = name == "SAVE." + ext &&
                         std::find(kExts.begin(), kExts.end(), ext) != kExts.end();
      ASSERT_TRUE(table) << name;
      EXPECT_EQ(visible_records(stick() + "/" + name), visible_records(table_path(ext[2])))
          << name;
    }
  }
  EXPECT_TRUE(completed);
}

}  // namespace
}  // namespace orvex
