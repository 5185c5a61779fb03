#include "terminal/terminal_frontend.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/cp437.h"
#include "terminal/terminal_keys.h"
#include "ui/vscreen.h"

// Plain functions only: the curses macros (erase, clear, move, timeout) would
// capture member functions of the standard library.
#define NCURSES_NOMACROS
#include <curses.h>

namespace orvex::terminal {

namespace {

using ui::VirtualScreen;
constexpr int kCells = VirtualScreen::kRows * VirtualScreen::kCols;

// ---------------------------------------------------------------------------
// Restoring the terminal from anywhere, including a signal handler.  Only
// async-signal-safe calls here: the escape sequences are looked up once at
// start and kept in a fixed buffer, the terminal modes are put back with
// tcsetattr.

volatile sig_atomic_t g_active = 0;
termios g_saved_termios;
char g_restore_seq[256];
size_t g_restore_len = 0;
int g_wake_pipe[2] = {-1, -1};
volatile sig_atomic_t g_resized = 0;

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTERM, SIGINT, SIGHUP, SIGQUIT};
constexpr size_t kSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];
struct sigaction g_old_actions[kSignalCount];
bool g_installed[kSignalCount] = {};
struct sigaction g_old_winch;
bool g_atexit_registered = false;

void emergency_restore() {
  if (!g_active) return;
  g_active = 0;
  size_t done = 0;
  while (done < g_restore_len) {
    const ssize_t n = ::write(STDOUT_FILENO, g_restore_seq + done, g_restore_len - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved_termios);
}

void on_fatal_signal(int sig, siginfo_t* info, void*) {
  const int saved_errno = errno;
  emergency_restore();
  for (size_t i = 0; i < kSignalCount; ++i)
    if (kFatalSignals[i] == sig) ::sigaction(sig, &g_old_actions[i], nullptr);
  // A fault raised by the processor comes back by itself when the faulting
  // instruction runs again, now reaching the previous handler (the default,
  // or a sanitizer's) with the true context.  A signal that was sent must be
  // sent again; it is blocked inside this handler and arrives on return.
  if (info == nullptr || info->si_code <= 0 || sig == SIGTERM || sig == SIGINT || sig == SIGHUP ||
      sig == SIGQUIT || sig == SIGABRT)
    ::raise(sig);
  errno = saved_errno;
}

void on_winch(int) {
  const int saved_errno = errno;
  g_resized = 1;
  if (g_wake_pipe[1] >= 0) {
    const char b = 1;
    [[maybe_unused]] ssize_t n = ::write(g_wake_pipe[1], &b, 1);
  }
  errno = saved_errno;
}

void append_capability(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return;
  const size_t len = std::strlen(s);
  if (g_restore_len + len >= sizeof g_restore_seq) return;
  std::memcpy(g_restore_seq + g_restore_len, s, len);
  g_restore_len += len;
}

void install_signal_handlers() {
  for (size_t i = 0; i < kSignalCount; ++i) {
    struct sigaction old;
    ::sigaction(kFatalSignals[i], nullptr, &old);
    // A signal someone chose to ignore (nohup) stays ignored.
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_sigaction = on_fatal_signal;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    ::sigaction(kFatalSignals[i], &sa, &g_old_actions[i]);
    g_installed[i] = true;
  }
  struct sigaction sa {};
  sa.sa_handler = on_winch;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGWINCH, &sa, &g_old_winch);
}

void remove_signal_handlers() {
  for (size_t i = 0; i < kSignalCount; ++i) {
    if (!g_installed[i]) continue;
    ::sigaction(kFatalSignals[i], &g_old_actions[i], nullptr);
    g_installed[i] = false;
  }
  ::sigaction(SIGWINCH, &g_old_winch, nullptr);
}

// Wide characters reach the terminal only under a UTF-8 character type.  Only
// LC_CTYPE is touched: a German LC_NUMERIC would put decimal commas into
// every number the program formats.
void ensure_utf8_ctype() {
  std::setlocale(LC_CTYPE, "");
  const char* cs = nl_langinfo(CODESET);
  if (cs && std::strcmp(cs, "UTF-8") == 0) return;
  // Terminals today speak UTF-8 even where no locale says so (containers
  // with the C locale).
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

// PC colour numbers (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 light grey; +8 bright) to curses colour numbers.
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

enum class ColourMode { kNone, kEight, kSixteen };

}  // namespace

struct TerminalFrontend::State {
  SCREEN* term = nullptr;
  ColourMode colours = ColourMode::kNone;
  std::array<ui::Cell, kCells> shadow{};
  bool force = true;  // redraw every cell on the next update
  uint64_t drawn_generation = 0;
  const VirtualScreen* last_screen = nullptr;
  int cursor_state = -1;  // curs_set value last sent
  bool too_small = false;
  bool bell_pending = false;
  std::string pending;  // bytes read but not yet decoded

  // The colour pair of a PC foreground/background.  Pair 0 cannot be
  // redefined; it is made light grey on black, the PC's normal colour, and
  // the numbering is shifted so that this combination falls on it.
  short pair_for(int fg, int bg) const {
    const int n = colours == ColourMode::kSixteen ? 16 : 8;
    if (n == 8) { fg &= 7; bg &= 7; }
    return static_cast<short>((bg * n + fg - 7 + n * n) % (n * n));
  }

  void init_colours() {
    colours = ColourMode::kNone;
    if (!has_colors() || start_color() == ERR) return;
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    if (COLORS >= 16 && COLOR_PAIRS >= 256) colours = ColourMode::kSixteen;
    else if (COLORS >= 8 && COLOR_PAIRS >= 64) colours = ColourMode::kEight;
    else return;
    const int n = colours == ColourMode::kSixteen ? 16 : 8;
    for (int bg = 0; bg < n; ++bg) {
      for (int fg = 0; fg < n; ++fg) {
        const short pair = pair_for(fg, bg);
        if (pair == 0) continue;
        auto curses_colour = [](int c) { return static_cast<short>(kPcToCurses[c & 7] + (c & 8 ? 8 : 0)); };
        init_pair(pair, curses_colour(fg), curses_colour(bg));
      }
    }
  }

  void draw_cell(int r, int c, ui::Cell cell) {
    const int fg = cell.attr & 0x0F;
    const int bg = (cell.attr >> 4) & 0x0F;
    attr_t attrs = A_NORMAL;
    short pair = 0;
    switch (colours) {
      case ColourMode::kSixteen:
        pair = pair_for(fg, bg);
        break;
      case ColourMode::kEight:
        pair = pair_for(fg, bg);
        if (fg & 8) attrs |= A_BOLD;
        break;
      case ColourMode::kNone:
        if (bg != 0) attrs |= A_REVERSE;
        if (fg & 8) attrs |= A_BOLD;
        break;
    }
    wchar_t text[2] = {static_cast<wchar_t>(cp437::to_unicode(cell.ch)), L'\0'};
    cchar_t cc;
    setcchar(&cc, text, attrs, pair, nullptr);
    // The bottom-right cell of a terminal exactly 80 x 25 reports an error
    // (the cursor cannot move past it) but is drawn all the same.
    mvwadd_wch(stdscr, r, c, &cc);
  }

  void set_cursor(int visibility) {
    if (visibility == cursor_state) return;
    curs_set(visibility);
    cursor_state = visibility;
  }

  void draw_too_small() {
    werase(stdscr);
    set_cursor(0);
    int rows = 0, cols = 0;
    getmaxyx(stdscr, rows, cols);
    const std::wstring lines[] = {
        L"ORVEX braucht ein Fenster von mindestens 80 x 25 Zeichen.",
        L"Jetzt: " + std::to_wstring(cols) + L" x " + std::to_wstring(rows) + L".",
        L"Bitte das Fenster vergrößern.",
    };
    for (int i = 0; i < 3 && i < rows; ++i) mvwaddnwstr(stdscr, i, 0, lines[i].c_str(), cols);
    wrefresh(stdscr);
  }

  void update(const VirtualScreen& vs) {
    last_screen = &vs;
    if (bell_pending) {
      beep();
      bell_pending = false;
    }
    if (too_small) return;
    bool changed = false;
    if (force || vs.generation() != drawn_generation) {
      for (int r = 0; r < VirtualScreen::kRows; ++r) {
        for (int c = 0; c < VirtualScreen::kCols; ++c) {
          ui::Cell& old = shadow[r * VirtualScreen::kCols + c];
          const ui::Cell& now = vs.at(r, c);
          if (!force && old == now) continue;
          draw_cell(r, c, now);
          old = now;
        }
      }
      force = false;
      drawn_generation = vs.generation();
      changed = true;
    }
    const int row = vs.cursor_row(), col = vs.cursor_col();
    const bool on = vs.cursor_visible() && row >= 0 && row < VirtualScreen::kRows && col >= 0 &&
                    col < VirtualScreen::kCols;
    if (on) wmove(stdscr, row, col);
    set_cursor(on ? 1 : 0);
    if (changed || on) wrefresh(stdscr);
  }

  void check_size() {
    winsize ws{};
    int rows = LINES, cols = COLS;
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      rows = ws.ws_row;
      cols = ws.ws_col;
      resizeterm(rows, cols);
    }
    too_small = rows < VirtualScreen::kRows || cols < VirtualScreen::kCols;
    force = true;
    wclear(stdscr);  // the next refresh repaints the whole terminal
    if (too_small) draw_too_small();
    else update(last_screen ? *last_screen : ui::screen());
  }

  // Waits up to timeout_ms (-1: for ever) for input and appends it to
  // `pending`.  Returns the number of bytes read, 0 when nothing came (time
  // up, or woken by a size change), -1 when the input is gone.
  int fill(int timeout_ms) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wake_pipe[0], POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout_ms);
    if (ready < 0) return errno == EINTR ? 0 : -1;
    if (fds[1].revents & POLLIN) {
      char drain[64];
      while (::read(g_wake_pipe[0], drain, sizeof drain) > 0) {
      }
    }
    if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) return 0;
    char buf[256];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0) return errno == EINTR || errno == EAGAIN ? 0 : -1;
    if (n == 0) return -1;
    pending.append(buf, static_cast<size_t>(n));
    return static_cast<int>(n);
  }

  // The next key, or 0 when `block` is false and none is ready.
  int read_key(bool block) {
    for (;;) {
      if (g_resized) {
        g_resized = 0;
        check_size();
      }
      if (!pending.empty()) {
        KeyDecode d = decode_key(pending, false);
        if (d.status == KeyDecodeStatus::kNeedMore) {
          // The rest of an escape sequence follows within microseconds; a
          // lone Esc key does not.
          const int got = fill(TerminalFrontend::kEscDelayMs);
          if (got > 0) continue;
          d = decode_key(pending, true);
        }
        pending.erase(0, d.length);
        // Keys typed at a screen one cannot see are dropped.
        if (d.status == KeyDecodeStatus::kKey && !too_small) return d.key;
        continue;
      }
      const int got = fill(block ? -1 : 0);
      if (got < 0) throw ui::NoMoreKeys{};
      if (got == 0 && !block && !g_resized) return 0;
    }
  }
};

TerminalFrontend::TerminalFrontend() : s_(std::make_unique<State>()) {}

TerminalFrontend::~TerminalFrontend() { stop(); }

void TerminalFrontend::start() {
  if (s_->term) return;
  if (g_active) throw std::runtime_error("das Terminal ist schon belegt");
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
    throw std::runtime_error("Ein- und Ausgabe sind kein Terminal (ohne Terminal: --keys DATEI)");
  ensure_utf8_ctype();
  if (::tcgetattr(STDIN_FILENO, &g_saved_termios) != 0)
    throw std::runtime_error("die Terminaleinstellungen sind nicht lesbar");
  if (::pipe2(g_wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("pipe2 fehlgeschlagen");

  // Our handlers go in first: the library then leaves SIGINT and SIGTERM
  // alone instead of installing its own, which would end with exit code 1
  // instead of letting the signal take its normal course.
  install_signal_handlers();
  s_->term = newterm(nullptr, stdout, stdin);
  if (!s_->term) {
    remove_signal_handlers();
    ::close(g_wake_pipe[0]);
    ::close(g_wake_pipe[1]);
    g_wake_pipe[0] = g_wake_pipe[1] = -1;
    const char* t = std::getenv("TERM");
    throw std::runtime_error(std::string("Terminaltyp \"") + (t ? t : "") + "\" ist unbekannt");
  }
  set_term(s_->term);
  // Raw bytes: Ctrl-C, Ctrl-S, Ctrl-Q and Ctrl-Z are keys of this program
  // (PgDn, Left, and so on), not signals or flow control.
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // No keypad transmit mode: the cursor keys keep their normal sequences,
  // which decode_key reads itself.
  keypad(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  s_->init_colours();

  g_restore_len = 0;
  append_capability("sgr0");
  append_capability("cnorm");
  append_capability("rmcup");
  g_active = 1;
  if (!g_atexit_registered) {
    std::atexit(emergency_restore);
    g_atexit_registered = true;
  }
  s_->cursor_state = -1;
  s_->force = true;
  s_->check_size();
}

void TerminalFrontend::stop() {
  if (!s_->term) return;
  remove_signal_handlers();
  endwin();
  g_active = 0;
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved_termios);
  delscreen(s_->term);
  s_->term = nullptr;
  ::close(g_wake_pipe[0]);
  ::close(g_wake_pipe[1]);
  g_wake_pipe[0] = g_wake_pipe[1] = -1;
}

void TerminalFrontend::present(const VirtualScreen& screen) {
  if (!s_->term) return;
  s_->update(screen);
}

int TerminalFrontend::wait_key() {
  if (!s_->term) throw ui::NoMoreKeys{};
  return s_->read_key(true);
}

int TerminalFrontend::poll_key() {
  if (!s_->term) return 0;
  // Programs that poll during long work get their screen shown too.
  s_->update(s_->last_screen ? *s_->last_screen : ui::screen());
  return s_->read_key(false);
}

void TerminalFrontend::tone(int, int) { s_->bell_pending = true; }

}  // namespace orvex::terminal
