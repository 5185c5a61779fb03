#pragma once
// The terminal front end: shows the virtual screen in a real terminal through
// ncurses (wide-character build) and reads its keys.
//
// * Cells become the Unicode glyphs of their code page 437 characters; the 16
//   PC colours map to the terminal's 16 colours, or to 8 colours with bold
//   for the bright foregrounds (bright backgrounds then turn dim).
// * Only cells that changed since the last update are drawn again.
// * Keys are read as raw bytes and decoded by decode_key (terminal_keys.h);
//   a lone Esc is recognised after kEscDelayMs without further bytes.
// * A terminal smaller than 80 x 25 shows a message instead of the screen and
//   ignores keys until it has been made large enough again.
// * The terminal is given back by stop(), the destructor, exit(), and the
//   crash and termination signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
//   SIGTERM, SIGINT, SIGHUP, SIGQUIT), which then take their previous course.
// * Tones: the terminal cannot play a frequency, so every run of tones
//   between two screen updates rings the bell once (a warning made of three
//   tones is one bell, not three).
//
// Only one front end can own the terminal at a time.
#include <memory>

#include "ui/frontend.h"

namespace orvex::terminal {

class TerminalFrontend : public ui::Frontend {
 public:
  static constexpr int kEscDelayMs = 40;

  TerminalFrontend();
  ~TerminalFrontend() override;
  TerminalFrontend(const TerminalFrontend&) = delete;
  TerminalFrontend& operator=(const TerminalFrontend&) = delete;

  // Takes over the terminal on standard input and output.  Throws
  // std::runtime_error when they are not a usable terminal.
  void start();
  // Gives the terminal back as it was found; harmless when not started.
  void stop();

  void present(const ui::VirtualScreen& screen) override;
  // Throws ui::NoMoreKeys when the terminal is gone (end of input).
  int wait_key() override;
  int poll_key() override;
  void tone(int frequency, int ticks) override;

  struct State;

 private:
  std::unique_ptr<State> s_;
};

}  // namespace orvex::terminal
