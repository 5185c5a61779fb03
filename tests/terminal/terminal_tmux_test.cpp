// The terminal front end in a real terminal: tmux runs term_probe (the front
// end alone, see probe/term_probe.cpp) in an 80 x 25 pane; capture-pane shows
// what arrived, send-keys types.  Skipped where tmux is not installed.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/outside_programs.h"
#include "support/tmux_pane.h"
#include "ui/keys.h"

namespace {

namespace fs = std::filesystem;
namespace key = orvex::ui::key;

const std::string kProbe = std::string(ORVEX_BINARY_DIR) + "/bin/term_probe";

using orvex::testsupport::shell_quote;
using orvex::testsupport::tmux_available;
using Tmux = orvex::testsupport::TmuxPane;

// The numbers of the SGR sequences written directly before `text` in a
// captured line with escapes (tmux may split or join them).
std::set<int> sgr_before(const std::string& line, const std::string& text) {
  std::set<int> params;
  size_t end = line.find(text);
  if (end == std::string::npos) return params;
  size_t pos = end;
  while (pos > 0 && line[pos - 1] == 'm') {
    const size_t esc = line.rfind('\x1b', pos - 1);
    if (esc == std::string::npos) break;
    std::string body = line.substr(esc + 2, pos - 1 - (esc + 2));
    std::istringstream in(body);
    for (std::string n; std::getline(in, n, ';');)
      if (!n.empty()) params.insert(std::stoi(n));
    pos = esc;
  }
  return params;
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(fs::exists(kProbe)) << kProbe;
  }
};

TEST_F(TerminalTest, DrawsGlyphsUmlautsColoursAndTheCursor) {
  struct Sample {
    const char* text;
    std::set<int> sgr;  // numbers that must be among the SGR codes before it
  };
  struct Terminal {
    const char* term;
    std::vector<Sample> samples;
  };
  // Bright white on blue, yellow on red, black on light grey, bright green on
  // black: with 16 colours as they are, with 8 colours bright is bold.
  const Terminal terminals[] = {
      {"tmux-256color", {{"WB", {97, 44}}, {"YR", {93, 41}}, {"KG", {30, 47}}, {"GK", {92, 40}}}},
      {"screen", {{"WB", {1, 44}}, {"YR", {33, 41}}, {"KG", {0, 30, 47}}, {"GK", {1, 32, 40}}}},
  };
  for (const Terminal& term : terminals) {
    SCOPED_TRACE(term.term);
    Tmux t(80, 25, kProbe, term.term);
    ASSERT_TRUE(t.wait_for_text("READY")) << t.screen();
    EXPECT_EQ(t.row(0), "┌──┐ ╔══╗ ░▒▓ ◄┘ ↑↓→←");
    EXPECT_EQ(t.row(1), "äöüÄÖÜß");
    const std::string colours = t.row(2, true);
    for (const Sample& s : term.samples) {
      const std::set<int> sgr = sgr_before(colours, s.text);
      for (int code : s.sgr) EXPECT_TRUE(sgr.count(code)) << s.text << " lacks " << code << " in " << colours.substr(1);
    }
    EXPECT_EQ(t.tmux("display -p -t t '#{cursor_x},#{cursor_y},#{cursor_flag}'"), "5,10,1\n");
  }
}

TEST_F(TerminalTest, DecodesTheKeysTmuxSends) {
  struct Case {
    const char* tmux_key;  // send-keys name, or literal text when literal
    int code;
    bool literal = false;
  };
  const Case cases[] = {
      {"Up", key::kUp},           {"Down", key::kDown},
      {"Left", key::kLeft},       {"Right", key::kRight},
      {"PPage", key::kPgUp},      {"NPage", key::kPgDn},
      {"Home", key::kHome},       {"End", key::kEnd},
      {"IC", key::kIns},          {"DC", key::kDel},
      {"BSpace", key::kBackspace}, {"Tab", key::kTab},
      {"Enter", key::kEnter},     {"Escape", key::kEsc},
      {"F1", key::kF1},           {"C-PPage", key::kCtrlPgUp},
      {"C-NPage", key::kCtrlPgDn}, {"C-Home", key::kCtrlHome},
      {"C-End", key::kCtrlEnd},   {"C-Left", key::kCtrlLeft},
      {"C-Right", key::kCtrlRight}, {"M-f", key::kAltF},
      {"C-f", key::kCtrlF},       {"C-u", key::kCtrlU},
      {"C-y", key::kCtrlY},       {"x", 'x'},
      {"ä", 0x84, true},          {"ö", 0x94, true},
      {"ü", 0x81, true},          {"Ä", 0x8E, true},
      {"Ö", 0x99, true},          {"Ü", 0x9A, true},
      {"ß", 0xE1, true},
  };
  Tmux t(80, 25, kProbe);
  ASSERT_TRUE(t.wait_for_text("READY")) << t.screen();
  int count = 0;
  for (const Case& c : cases) {
    if (c.literal) t.type(c.tmux_key);
    else t.send(c.tmux_key);
    ++count;
    // One key at a time: the next is sent only after this one has shown up,
    // so an Esc is never taken for the start of the next key's sequence.
    const std::string prefix = "COUNT " + std::to_string(count) + " KEY ";
    ASSERT_TRUE(t.wait_for([&] { return t.row(5).rfind(prefix, 0) == 0; })) << c.tmux_key << ": " << t.row(5);
    EXPECT_EQ(t.row(5), prefix + std::to_string(c.code)) << c.tmux_key;
  }
}

TEST_F(TerminalTest, TonesRingTheBell) {
  Tmux t(80, 25, kProbe);
  ASSERT_TRUE(t.wait_for_text("READY")) << t.screen();
  EXPECT_EQ(t.tmux("display -p -t t '#{window_bell_flag}'"), "0\n");
  t.type("!");
  ASSERT_TRUE(t.wait_for_text("COUNT 1 KEY 33")) << t.screen();
  EXPECT_TRUE(t.wait_for([&] { return t.tmux("display -p -t t '#{window_bell_flag}'") == "1\n"; }));
}

TEST_F(TerminalTest, GivesTheTerminalBackOnEveryWayOut) {
  struct Way {
    const char* name;
    const char* key;     // typed into the probe
    const char* signal;  // or sent to it
    int exit_code;       // -1: any failure
  };
  const Way ways[] = {
      {"normal end", "q", nullptr, 0},
      {"abort", "A", nullptr, 128 + SIGABRT},
      {"memory fault", "S", nullptr, -1},  // the sanitizer's own exit code when built with it
      {"SIGTERM", nullptr, "TERM", 128 + SIGTERM},
      {"SIGINT", nullptr, "INT", 128 + SIGINT},
      {"SIGHUP", nullptr, "HUP", 128 + SIGHUP},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    // After the probe the shell reports the exit code and the terminal modes
    // the probe left behind, then stays (a dead pane would scroll its lines).
    // No core files from the faults.
    const std::string script = "ulimit -c 0; " + kProbe +
                               " 2>/dev/null; echo EXIT $?; "
                               "stty -a | tr ' ;' '\\n\\n' | grep -E '^-?(icanon|echo|isig)$'; sleep 60";
    Tmux t(80, 25, "sh -c " + shell_quote(script));
    ASSERT_TRUE(t.wait_for_text("READY")) << t.screen();
    if (w.key) {
      t.type(w.key);
    } else {
      const std::string pid = t.row(3).substr(4);
      ASSERT_EQ(std::system(("kill -" + std::string(w.signal) + " " + pid).c_str()), 0);
    }
    ASSERT_TRUE(t.wait_for_text("EXIT")) << t.screen();
    ASSERT_TRUE(t.wait_for_text("isig")) << t.screen();
    const std::string s = t.screen();
    if (w.exit_code >= 0) {
      EXPECT_NE(s.find("EXIT " + std::to_string(w.exit_code) + "\n"), std::string::npos) << s;
    } else {
      EXPECT_EQ(s.find("EXIT 0\n"), std::string::npos) << s;
    }
    // Line mode, echo and signals are back; the probe's screen is gone with
    // the alternate screen it drew on.
    for (const char* mode : {"\nicanon\n", "\necho\n", "\nisig\n"}) EXPECT_NE(s.find(mode), std::string::npos) << mode << s;
    EXPECT_EQ(s.find("READY"), std::string::npos) << s;
  }
}

TEST_F(TerminalTest, TooSmallTerminalShowsAMessageUntilEnlarged) {
  Tmux t(60, 20, kProbe);
  ASSERT_TRUE(t.wait_for_text("mindestens 80 x 25")) << t.screen();
  EXPECT_NE(t.screen().find("Jetzt: 60 x 20."), std::string::npos) << t.screen();
  t.tmux("resize-window -t t -x 80 -y 25");
  ASSERT_TRUE(t.wait_for_text("READY")) << t.screen();
  EXPECT_EQ(t.screen().find("mindestens"), std::string::npos);
  EXPECT_EQ(t.row(1), "äöüÄÖÜß");
  t.type("y");
  ASSERT_TRUE(t.wait_for_text("COUNT 1 KEY 121")) << t.screen();
  // Shrinking again brings the message back.
  t.tmux("resize-window -t t -x 80 -y 24");
  ASSERT_TRUE(t.wait_for_text("Jetzt: 80 x 24.")) << t.screen();
}

}  // namespace
