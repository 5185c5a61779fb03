// term_probe: a tiny program on the terminal front end for the tmux tests.
// Draws box characters, umlauts and colours, then shows every decoded key:
// row 5 reads "COUNT <n> KEY <code>".  'q' ends normally, 'A' aborts, 'S'
// faults, so that the tests can see the terminal given back on each way out;
// '!' sounds three tones.
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/cp437.h"
#include "terminal/terminal_frontend.h"
#include "ui/keyboard.h"
#include "ui/vscreen.h"

namespace {

void text(int row, int col, const std::string& utf8, uint8_t attr) {
  const std::string cp = orvex::cp437::lit(utf8);
  for (size_t i = 0; i < cp.size(); ++i)
    orvex::ui::screen().put(row, col + static_cast<int>(i), static_cast<uint8_t>(cp[i]), attr);
}

}  // namespace

int main() {
  orvex::terminal::TerminalFrontend fe;
  try {
    fe.start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "term_probe: %s\n", e.what());
    return 2;
  }
  orvex::ui::set_frontend(&fe);
  auto& s = orvex::ui::screen();
  s.fill({' ', 0x07});
  text(0, 0, "┌──┐ ╔══╗ ░▒▓ ◄┘ ↑↓→←", 0x07);
  text(1, 0, "äöüÄÖÜß", 0x07);
  text(2, 0, "WB", 0x1F);   // bright white on blue
  text(2, 2, "YR", 0x4E);   // yellow on red
  text(2, 4, "KG", 0x70);   // black on light grey
  text(2, 6, "GK", 0x0A);   // bright green on black
  text(3, 0, "PID " + std::to_string(::getpid()), 0x07);
  text(4, 0, "READY", 0x07);
  s.set_cursor(10, 5);
  for (int count = 1;; ++count) {
    const int k = orvex::ui::keyboard().wait();
    if (k == 'q') break;
    if (k == 'A') std::abort();
    if (k == 'S') {
      // A true memory fault, not undefined behaviour a sanitizer would stop
      // first: a page without access rights.
      void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      *static_cast<volatile char*>(page) = 1;
    }
    if (k == '!') {  // a warning of three tones
      for (int f : {880, 660, 440}) fe.tone(f, 2);
    }
    text(5, 0, "COUNT " + std::to_string(count) + " KEY " + std::to_string(k) + "      ", 0x07);
  }
  orvex::ui::set_frontend(nullptr);
  fe.stop();
  return 0;
}
