#pragma once
// A real terminal for tests: a tmux server of its own (its own socket and
// configuration in a temporary directory) with one pane running a command.
// The pane stays after the command ends, so its last output can be read;
// capture-pane shows the screen, send-keys types.
//
//   TmuxPane pane(80, 25, "env TERM=tmux-256color " + shell_quote(program));
//   ASSERT_TRUE(pane.wait_for_text("Weiter")) << pane.screen();
//   pane.send("Enter");
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace orvex::testsupport {

// Whether tmux can be run here.
bool tmux_available();

class TmuxPane {
 public:
  // `command` runs in a cols x rows pane with TERM=`term` and LANG=C.UTF-8.
  TmuxPane(int cols, int rows, const std::string& command, const std::string& term = "tmux-256color");
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // A tmux command for this server; its output.
  std::string tmux(const std::string& args) const;
  // The pane's rows (with `escapes`, the colour sequences too).
  std::vector<std::string> rows(bool escapes = false) const;
  std::string row(int r, bool escapes = false) const;
  std::string screen() const;
  // A key by its tmux name ("Enter", "C-x"), or literal text.
  void send(const std::string& key_name) const;
  void type(const std::string& text) const;

  // Polls the pane until pred holds (true) or `limit` passes (false); the
  // default margin is for sanitizer builds on a busy machine.
  bool wait_for(const std::function<bool()>& pred,
                std::chrono::milliseconds limit = std::chrono::seconds(30)) const;
  bool wait_for_text(const std::string& text,
                     std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

 private:
  TempDir dir_;
  std::string socket_;
  std::string conf_;
};

}  // namespace orvex::testsupport
