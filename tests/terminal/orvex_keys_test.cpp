// The orvex program under a key script, as testers run it: dump files, the
// exit code when the script runs out, and script errors.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kOrvex = std::string(ORVEX_BINARY_DIR) + "/bin/orvex";

class OrvexKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kOrvex)) << kOrvex;
    const char* t = std::getenv("ORVEX_TEST_TMP");
    dir_ = fs::path(t ? t : "/tmp") / ("orvex-keys-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs orvex in the test directory; returns its exit code.
  int run(const std::string& script, const std::string& options) {
    std::ofstream(dir_ / "test.keys", std::ios::binary) << script;
    const std::string cmd = "cd '" + dir_.string() + "' && '" + kOrvex + "' --keys test.keys " + options +
                            " </dev/null >stdout.txt 2>stderr.txt";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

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
  // No keys at all: the program stops at the first key it waits for.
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
}

TEST_F(OrvexKeys, ScriptErrorsStopBeforeTheProgramStarts) {
  EXPECT_EQ(run("abc\n{Entr}\n", "--dump final.txt"), 2);
  EXPECT_NE(read("stderr.txt").find("{Entr}"), std::string::npos) << read("stderr.txt");
  EXPECT_FALSE(fs::exists(dir_ / "final.txt"));
}

}  // namespace
