#pragma once
// Shared pieces of the command-line tests: a fixture that runs
// `orvex export` in-process (the same code the binary runs) and the whole
// program by key script on the same file set, and small file helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "export/export_menu.h"
#include "fileset/tables.h"
#include "store/work_areas.h"
#include "support/files.h"
#include "support/program_fixture.h"

namespace orvex::clitest {

namespace fs = std::filesystem;

using testsupport::read_file;

struct CliRun {
  int code = -1;
  std::string out, err;
};

class CliFixture : public testsupport::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    // C: is the work directory, so that the output-file dialog's path field
    // (60 characters) holds the test's directories.
    restart_drives("C=" + work_dir());
    ::setenv("ORVEX_CLOCK", "2026-03-05T14:07:09", 1);
  }
  void TearDown() override {
    ::unsetenv("ORVEX_CLOCK");
    exports::raw_table() = exports::RawTable();
    ProgramFixture::TearDown();
  }

  // `orvex ARGS` in-process, started in `start_dir` (empty: work_dir()).
  CliRun cli(const std::vector<std::string>& args, const std::string& start_dir = {}) {
    reset_state(start_dir);
    std::ostringstream out, err;
    CliRun r;
    const std::optional<int> code = cli::run_command_line(args, out, err);
    r.code = code ? *code : -1;
    r.out = out.str();
    r.err = err.str();
    return r;
  }

  // The demo file set DEMO in a directory of its own below the work
  // directory, with two species whose internal code is blank: Fagus
  // sylvatica (the shared list has its code) and Hordelymus europaeus
  // (taken out of the shared list too, so the missing-code dialog asks).
  std::string demo_set(const std::string& name) {
    const std::string dir = work_dir() + "/" + name;
    write_demo_workspace(dir);
    store::WorkAreas w;
    w.select(1);
    EXPECT_TRUE(w.use(dir + "/DEMO.O5A"));
    for (w.current().go_top(); !w.current().eof(); w.current().skip()) {
      const std::string n = w.current().get("ARTNAME");
      if (n.rfind("Fagus sylvatica ", 0) == 0 || n.rfind("Hordelymus europaeus ", 0) == 0)
        w.current().replace("SPCODE1", "");
    }
    EXPECT_TRUE(w.use(program_dir() + "/ORVEX5.O5X"));
    for (w.current().go_top(); !w.current().eof(); w.current().skip())
      if (w.current().get("ARTNAME").rfind("Hordelymus europaeus ", 0) == 0) w.current().replace("SPCODE1", "");
    w.close_all();
    fs::remove(program_dir() + "/ORVEX5.IX1");
    fs::remove(program_dir() + "/ORVEX5.IX2");
    return dir;
  }
};

}  // namespace orvex::clitest
