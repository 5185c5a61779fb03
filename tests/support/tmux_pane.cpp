/*
 * Runs a command in a detached tmux session on a private server, typing keys into it and reading
 * its pane back as text. Each pane takes a socket name from the process id and a counter and a
 * config file in its own TempDir, and every tmux call names both, so separate panes never share a
 * server. The destructor kills that server.
 */
#include "support/tmux_pane.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/outside_programs.h"

namespace orvex::testsupport {

// True when tmux -V exits with status 0.
bool tmux_available() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

TmuxPane::TmuxPane(int cols, int rows, const std::string& command, const std::string& term)
    : dir_("tmux") {
  static int counter = 0;
  socket_ = "orvex-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  conf_ = dir_ / "tmux.conf";
  // No status line, so the pane holds only the program's rows; remain-on-exit keeps the last
  // screen readable after the command ends; escape-time 0 stops tmux holding a sent Escape while
  // waiting for a sequence.
  std::ofstream(conf_) << "set -g status off\nset -g remain-on-exit on\nset -sg escape-time 0\n";
  // The whole env command is quoted as one argument, run with the given TERM and a UTF-8 locale.
  tmux("new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " -s t " +
       shell_quote("env TERM=" + term + " LANG=C.UTF-8 " + command));
}

TmuxPane::~TmuxPane() { tmux("kill-server"); }

std::string TmuxPane::tmux(const std::string& args) const {
  // Standard error is dropped, so a failed call gives empty or partial output rather than an error
  // text.
  return run_command("tmux -L " + socket_ + " -f " + shell_quote(conf_) + " " + args + " 2>/dev/null").output;
}

std::vector<std::string> TmuxPane::rows(bool escapes) const {
  std::vector<std::string> out;
  // -e keeps the escape sequences for colours and attributes.
  std::istringstream in(tmux(std::string("capture-pane -p -t t") + (escapes ? " -e" : "")));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string TmuxPane::row(int r, bool escapes) const {
  const auto all = rows(escapes);
  // A row past the captured lines gives an empty string.
  return r < static_cast<int>(all.size()) ? all[r] : std::string();
}

std::string TmuxPane::screen() const { return tmux("capture-pane -p -t t"); }

// The key name goes unquoted, so names such as Enter or C-c reach tmux as keys.
void TmuxPane::send(const std::string& key_name) const { tmux("send-keys -t t " + key_name); }

// -l sends the text literally rather than as key names.
void TmuxPane::type(const std::string& text) const { tmux("send-keys -t t -l " + shell_quote(text)); }

bool TmuxPane::wait_for(const std::function<bool()>& pred, std::chrono::milliseconds limit) const {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One last check after the limit, so a zero limit still tests pred once; before that it polls
  // every 10 ms.
  return pred();
}

bool TmuxPane::wait_for_text(const std::string& text, std::chrono::milliseconds limit) const {
  return wait_for([&] { return screen().find(text) != std::string::npos; }, limit);
}

}  // namespace orvex::testsupport
