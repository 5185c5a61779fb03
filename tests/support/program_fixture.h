#pragma once
// Base fixture of the in-process whole-program tests.
//
// SetUp prepares a fresh temporary tree
//   <root>/bin    the program directory: ORVEX5.INI (work path <root>/bin/tmp),
//                 the five templates, ORVEX5.O5X, log/orvex5.log (copied from
//                 the files the build wrote once for all tests; only the INI,
//                 which names the tree, is written for each test)
//   <root>/work   the start directory (C:'s current directory)
// maps the drives (C: = host root, nothing else unless `drives` is given to
// restart_drives()), points the program directory and the network location
// (ORVEX_NETDIR unset = program directory) at <root>/bin and resets the
// program, screen and keyboard state.  TearDown resets the state again and
// removes the tree.
//
//   class OpenTest : public orvex::testsupport::ProgramFixture {};
//   TEST_F(OpenTest, NewFileSet) {
//     EXPECT_EQ(run_script("{Enter}{Enter}PROJ{Enter}Titel{Enter}Q{Enter}"), 0);
//     EXPECT_TRUE(exists(work_dir() + "/PROJ.O5O"));
//   }
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/script_driver.h"
#include "support/temp_dir.h"

namespace orvex::testsupport {

// The exit code run_script() gives when the program waited for a key after
// the script had run out (the same as `orvex --keys`).
inline constexpr int kScriptEnded = 3;

class ProgramFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the whole program (program_entry) on a fresh start state with the
  // key script: program state, screen and keyboard reset, drives re-read
  // with C:'s current directory at work_dir() (or `start_dir`).  Returns
  // the ProgramExit code, 0 when program_entry returned, kScriptEnded when
  // the keys ran out.  The driver stays alive until the next run, so
  // driver().dumps() can be read afterwards.
  int run_script(std::string_view keys);
  int run_script_in(const std::string& start_dir, std::string_view keys);

  // Resets program, screen and keyboard state without running anything
  // (for tests that call single procedures).  Drives are re-read with C:'s
  // current directory at `start_dir` (empty = work_dir()).
  void reset_state(const std::string& start_dir = {});
  // Start-up state (settings, temporary directory) and the file set whose
  // options table `name` lies in the start directory, opened as the file-set
  // dialogue leaves it (AUFNLIDB and AUFNLI hold the name).
  void open_file_set(const std::string& name);

  // A file set NAME in the work directory (or `dir`) from the program's
  // templates: program state reset first, so that none of its tables is
  // open, then the templates of `tables` (letters of "OKHDA") copied over
  // any files of that name.  Tests fill in the rest with store::WorkAreas.
  void make_file_set(const std::string& name, std::string_view tables = "OKHDA",
                     const std::string& dir = {});
  // The same copies of the templates without the reset, for a second set
  // beside one that is open.
  void copy_templates(const std::string& name, std::string_view tables = "OKHDA",
                      const std::string& dir = {});
  // Host path of a file in the work directory.
  std::string in_work(const std::string& name) const { return work_dir_ + "/" + name; }

  // Remaps drives: `mapping` as ORVEX_DRIVES ("A=/x;D=/y").
  void restart_drives(std::string_view mapping, const std::string& start_dir = {});

  ScriptDriver& driver() { return *driver_; }

  // Host paths.
  const std::string& root() const { return root_; }
  const std::string& program_dir() const { return program_dir_; }
  const std::string& work_dir() const { return work_dir_; }
  std::string temp_dir() const { return program_dir_ + "/tmp"; }
  std::string log_path() const { return program_dir_ + "/log/orvex5.log"; }
  // DOS spelling of a host path under the current drive table.
  static std::string dos(const std::string& host_path);

  static bool exists(const std::string& host_path);
  // Names of the files in a host directory (not recursive), sorted.
  static std::vector<std::string> files_in(const std::string& host_dir);
  // The data directory of the shipped text files (tools/data).
  static std::string data_dir();

  // Writes a demo workspace (ORVEX5.INI + file set DEMO) into `host_dir`.
  void write_demo_workspace(const std::string& host_dir);

 private:
  std::unique_ptr<TempDir> tree_;
  std::string root_;
  std::string program_dir_;
  std::string work_dir_;
  std::string drive_mapping_;
  std::unique_ptr<ScriptDriver> driver_;
};

}  // namespace orvex::testsupport
