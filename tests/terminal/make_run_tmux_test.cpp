// The program as `make run` starts it, in a real terminal: a fresh
// installation (the built program beside the files orvex_gen writes) and a
// demo workspace as the start directory.  tmux runs it in an 80 x 25 pane;
// capture-pane shows the screen, send-keys types.  Skipped where tmux is not
// installed.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "support/installation.h"
#include "support/outside_programs.h"
#include "support/temp_dir.h"
#include "support/tmux_pane.h"

namespace {

namespace fs = std::filesystem;

using orvex::testsupport::shell_quote;
using orvex::testsupport::TmuxPane;

class MakeRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!orvex::testsupport::tmux_available()) GTEST_SKIP() << "tmux is not installed";
    tmp_ = std::make_unique<orvex::testsupport::TempDir>("make-run");
    root_ = tmp_->path();
    ASSERT_FALSE(orvex::testsupport::install_program(ORVEX_BINARY_DIR, root_.string()).empty());
    const orvex::testsupport::CommandResult demo = orvex::testsupport::run_command(
        shell_quote(std::string(ORVEX_BINARY_DIR) + "/tools/orvex_gen") + " demo " +
        shell_quote((root_ / "demo").string()));
    ASSERT_EQ(demo.exit_code, 0) << demo.output;
  }
  void TearDown() override { tmp_.reset(); }
  std::unique_ptr<orvex::testsupport::TempDir> tmp_;
  fs::path root_;
};

// Title screen, Enter to the chooser with the demo file set, Enter to open
// it, the relevé list with the demo relevés, Q and Ja to quit in order.
TEST_F(MakeRunTest, DemoWorkspaceOpensAndQuits) {
  const std::string bin = (root_ / "bin").string();
  // The shell writes the program's exit status to a file: tmux may mark the
  // pane dead before it has the status (and then never records it).
  const std::string status_file = (root_ / "exit-status").string();
  // The pane's waits allow half a minute: the sanitizer build opens the file
  // set and builds the species list's indexes on a shared, busy machine.
  TmuxPane pane(80, 25,
                "sh -c " + shell_quote("cd " + shell_quote((root_ / "demo").string()) + " && ORVEX_NETDIR=" +
                                       shell_quote(bin) + " " + shell_quote(bin + "/orvex") + "; echo $? > " +
                                       shell_quote(status_file)));
  ASSERT_TRUE(pane.wait_for_text("Weiter mit der Eingabetaste")) << pane.screen();
  EXPECT_NE(pane.screen().find("ORVEX Version 5"), std::string::npos) << pane.screen();

  pane.send("Enter");
  ASSERT_TRUE(pane.wait_for_text("DEMO.O5O")) << pane.screen();
  EXPECT_NE(pane.screen().find("Demo: Buchenwälder"), std::string::npos) << pane.screen();

  pane.send("Enter");
  ASSERT_TRUE(pane.wait_for_text("BUCHE001")) << pane.screen();
  EXPECT_NE(pane.screen().find("Waldmeister-Buchenwald"), std::string::npos) << pane.screen();

  pane.send("Q");
  ASSERT_TRUE(pane.wait_for_text("ORVEX beenden?")) << pane.screen();
  pane.send("Enter");
  auto exit_status = [&] {
    std::ifstream in(status_file);
    std::string line;
    std::getline(in, line);
    return line;
  };
  ASSERT_TRUE(pane.wait_for([&] { return !exit_status().empty(); })) << pane.screen();
  EXPECT_EQ(exit_status(), "0");

  // The orderly end: the species list's indexes were built beside it, its
  // in-use mark is cleared again, the temporary files are gone, and the
  // start was logged.
  bool ix1 = false, ix2 = false;
  for (const auto& e : fs::directory_iterator(bin)) {
    const std::string n = e.path().filename().string();
    ix1 |= n == "ORVEX5.IX1" || n == "ORVEX5.ix1";
    ix2 |= n == "ORVEX5.IX2" || n == "ORVEX5.ix2";
  }
  EXPECT_TRUE(ix1 && ix2);
  std::ifstream list(bin + "/ORVEX5.O5X", std::ios::binary);
  std::string head(32 * 3 + 1, '\0');
  list.read(head.data(), static_cast<std::streamsize>(head.size()));
  char first[2] = {};
  list.seekg(static_cast<unsigned char>(head[8]) | (static_cast<unsigned char>(head[9]) << 8));
  list.read(first, 2);  // deletion flag, first character of ARTNAME
  EXPECT_EQ(first[1], ' ');
  for (const auto& e : fs::directory_iterator(root_ / "demo" / "tmp"))
    ADD_FAILURE() << "left behind: " << e.path();
  std::ifstream log(bin + "/log/orvex5.log", std::ios::binary);
  unsigned char count[8] = {};
  log.read(reinterpret_cast<char*>(count), 8);
  EXPECT_GE(count[4] | count[5] << 8, 1) << "no start entry in the usage log";
}

}  // namespace
