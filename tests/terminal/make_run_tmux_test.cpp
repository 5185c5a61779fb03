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
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

const std::string kBinDir = std::string(ORVEX_BINARY_DIR) + "/bin";
const std::string kGen = std::string(ORVEX_BINARY_DIR) + "/tools/orvex_gen";

std::string quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string output_of(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// A tmux server of its own with one 80 x 25 pane that stays after the
// program ends.
class Pane {
 public:
  explicit Pane(const std::string& command) {
    socket_ = "orvex-run-" + std::to_string(::getpid());
    conf_ = fs::temp_directory_path() / (socket_ + ".conf");
    std::ofstream(conf_) << "set -g status off\nset -g remain-on-exit on\nset -sg escape-time 0\n";
    tmux("new-session -d -x 80 -y 25 -s t " + quote("env TERM=tmux-256color LANG=C.UTF-8 " + command));
  }
  ~Pane() {
    tmux("kill-server");
    fs::remove(conf_);
  }
  std::string tmux(const std::string& args) const {
    return output_of("tmux -L " + socket_ + " -f " + conf_.string() + " " + args + " 2>/dev/null");
  }
  std::string screen() const { return tmux("capture-pane -p -t t"); }
  void send(const std::string& key) const { tmux("send-keys -t t " + key); }
  // Waits up to twenty seconds: the sanitizer build opens the file set and
  // builds the species list's indexes on a shared, busy machine.
  bool wait_for(const std::function<bool()>& pred) const {
    for (int i = 0; i < 2000; ++i) {
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pred();
  }
  bool wait_for_text(const std::string& text) const {
    return wait_for([&] { return screen().find(text) != std::string::npos; });
  }


 private:
  std::string socket_;
  fs::path conf_;
};

class MakeRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    const char* t = std::getenv("ORVEX_TEST_TMP");
    root_ = fs::path(t ? t : "/tmp") / ("make-run-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    // An installation of its own, so that the run's in-use mark, index files
    // and log entries stay out of the build tree.
    fs::create_directories(root_ / "bin");
    fs::copy_file(kBinDir + "/orvex", root_ / "bin" / "orvex");
    ASSERT_EQ(std::system((kGen + " program " + quote((root_ / "bin").string()) + " >/dev/null").c_str()), 0);
    ASSERT_EQ(std::system((kGen + " demo " + quote((root_ / "demo").string()) + " >/dev/null").c_str()), 0);
  }
  void TearDown() override {
    if (!root_.empty() && !HasFailure()) fs::remove_all(root_);
  }
  fs::path root_;
};

// Title screen, Enter to the chooser with the demo file set, Enter to open
// it, the relevé list with the demo relevés, Q and Ja to quit in order.
TEST_F(MakeRunTest, DemoWorkspaceOpensAndQuits) {
  const std::string bin = (root_ / "bin").string();
  // The shell writes the program's exit status to a file: tmux may mark the
  // pane dead before it has the status (and then never records it).
  const std::string status_file = (root_ / "exit-status").string();
  Pane pane("sh -c " + quote("cd " + quote((root_ / "demo").string()) + " && ORVEX_NETDIR=" + quote(bin) + " " +
                             quote(bin + "/orvex") + "; echo $? > " + quote(status_file)));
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
