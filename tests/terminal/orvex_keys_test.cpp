// The orvex program under a key script, as testers run it: dump files, the
// exit code when the script runs out, and script errors.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/installation.h"
#include "support/outside_programs.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using orvex::testsupport::shell_quote;

class OrvexKeys : public ::testing::Test {
 protected:
  // An installation of its own (its usage log among it), the test's
  // directory beside it as the start directory.
  void SetUp() override {
    tmp_ = std::make_unique<orvex::testsupport::TempDir>("orvex-keys");
    bin_ = orvex::testsupport::install_program(ORVEX_BINARY_DIR, tmp_->path());
    ASSERT_FALSE(bin_.empty());
    dir_ = fs::path(tmp_->path()) / "work";
    fs::create_directories(dir_);
  }
  void TearDown() override { tmp_.reset(); }

  // Runs orvex in the test directory; returns its exit code.
  int run(const std::string& script, const std::string& options) {
    std::ofstream(dir_ / "test.keys", std::ios::binary) << script;
    const std::string cmd = "cd " + shell_quote(dir_.string()) + " && env -u ORVEX_NETDIR " +
                            shell_quote(bin_ + "/orvex") + " --keys test.keys " + options +
                            " </dev/null >stdout.txt 2>stderr.txt";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string read(const std::string& name) const { return orvex::testsupport::read_file(dir_ / name); }

  std::unique_ptr<orvex::testsupport::TempDir> tmp_;
  std::string bin_;
  fs::path dir_;
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

size_t utf8_length(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

TEST_F(OrvexKeys, RunningOutOfKeysWritesTheFinalDumpAndEndsWithCode3) {
  // No keys at all: the program stops at the first key it waits for, its
  // start logged in the installation's usage log.
  EXPECT_EQ(run("# nothing but a dump\n{Dump:first.txt}\n",
                "--dump final.txt --dump-dir dumps --dump-attrs"), 3)
      << read("stderr.txt");
  const std::string final_dump = read("final.txt");
  const std::vector<std::string> lines = lines_of(final_dump);
  ASSERT_EQ(lines.size(), 50u);
  for (int r = 0; r < 25; ++r) EXPECT_EQ(utf8_length(lines[r]), 80u) << "row " << r;
  for (int r = 25; r < 50; ++r) {
    EXPECT_EQ(lines[r].size(), 160u) << "attribute row " << r - 25;
    EXPECT_EQ(lines[r].find_first_not_of("0123456789ABCDEF"), std::string::npos) << lines[r];
  }
  // No key came between the two dumps: the same screen.
  EXPECT_EQ(read("dumps/first.txt"), final_dump);
  std::ifstream log(bin_ + "/log/orvex5.log", std::ios::binary);
  unsigned char header[8] = {};
  log.read(reinterpret_cast<char*>(header), 8);
  EXPECT_EQ(header[4] | header[5] << 8, 1) << "one start entry in the usage log";
}

TEST_F(OrvexKeys, ScriptErrorsStopBeforeTheProgramStarts) {
  EXPECT_EQ(run("abc\n{Entr}\n", "--dump final.txt"), 2);
  EXPECT_NE(read("stderr.txt").find("{Entr}"), std::string::npos) << read("stderr.txt");
  EXPECT_FALSE(fs::exists(dir_ / "final.txt"));
}

}  // namespace
