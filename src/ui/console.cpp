#include "ui/console.h"

#include <cerrno>
#include <cmath>
#include <cstdio>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "ui/keyboard.h"
#include "ui/screen_services.h"
#include "ui/vscreen.h"

namespace orvex::ui {

namespace {

bool g_echo = true;
bool g_mirror = false;
std::FILE* g_file = nullptr;
std::string g_path;
int g_error = 0;

// A failed write (a full disk) is remembered for the caller to report; the
// output goes on so that the screen still shows everything.
void note_write_error() {
  if (g_error) return;
  g_error = platform::dos_error_from_errno(errno);
  if (!g_error) g_error = platform::kDosAccessDenied;
  platform::set_last_dos_error(g_error);
}

void mirror(std::string_view bytes) {
  if (g_file && g_mirror && !bytes.empty() &&
      std::fwrite(bytes.data(), 1, bytes.size(), g_file) != bytes.size())
    note_write_error();
}

void scroll_up() {
  VirtualScreen& s = screen();
  for (int r = 1; r < VirtualScreen::kRows; ++r)
    for (int c = 0; c < VirtualScreen::kCols; ++c) s.put(r - 1, c, s.at(r, c));
  for (int c = 0; c < VirtualScreen::kCols; ++c)
    s.put(VirtualScreen::kRows - 1, c, ' ', standard_attr());
}

void screen_newline() {
  VirtualScreen& s = screen();
  int row = s.cursor_row() + 1;
  if (row >= VirtualScreen::kRows) {
    scroll_up();
    row = VirtualScreen::kRows - 1;
  }
  s.set_cursor(row, 0);
}

void screen_text(std::string_view text) {
  VirtualScreen& s = screen();
  const uint8_t attr = standard_attr();
  for (char ch : text) {
    if (s.cursor_col() >= VirtualScreen::kCols) screen_newline();
    int row = s.cursor_row(), col = s.cursor_col();
    if (row >= VirtualScreen::kRows) {  // a cursor placed below the screen
      screen_newline();
      row = s.cursor_row();
    }
    s.put(row, col, static_cast<uint8_t>(ch), attr);
    s.set_cursor(row, col + 1);
  }
}

void out(std::string_view text) {
  if (g_echo) screen_text(text);
  mirror(text);
}

}  // namespace

std::string format_number(double value, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  char buf[400];
  std::string s;
  if (std::isfinite(value) && std::fabs(value) < 1e300) {
    // Round half away from zero on the decimal digits the user sees.
    // A nudge of a billionth of the value keeps 2.675 (stored as
    // 2.67499999...) from rounding down.
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    const double r = std::round(scaled + scaled * 1e-12) / scale;
    std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
    s = buf;
    if (s == "-0" || (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos))
      s.erase(0, 1);
  }
  if (s.empty() || static_cast<int>(s.size()) > width) return std::string(width > 0 ? width : 0, '*');
  return std::string(width - s.size(), ' ') + s;
}

std::string format_integer(long long value, int width) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) > width) return std::string(width > 0 ? width : 0, '*');
  return std::string(width - s.size(), ' ') + s;
}

void con_newline() {
  if (g_echo) screen_newline();
  mirror("\r\n");
}

void con_write(std::string_view text) { out(text); }
void con_write(long long value) { out(format_integer(value)); }
void con_write(double value) { out(format_number(value, kDecimalWidth, kDefaultDecimals)); }

void con_write_blank(std::string_view text) {
  out(text);
  out(" ");
}
void con_write_blank(long long value) {
  con_write(value);
  out(" ");
}
void con_write_blank(double value) {
  con_write(value);
  out(" ");
}

int con_wait() {
  screen_newline();
  screen_text("Press any key to continue...");
  return keyboard().wait();
}

void set_console_echo(bool on) { g_echo = on; }
bool console_echo() { return g_echo; }

std::string text_file_name(const std::string& dos_name) {
  size_t last_step = dos_name.find_last_of("\\/:");
  size_t start = last_step == std::string::npos ? 0 : last_step + 1;
  if (dos_name.find('.', start) == std::string::npos) return dos_name + ".TXT";
  return dos_name;
}

bool text_file_open(const std::string& dos_name, bool mirror_on) {
  text_file_close();
  std::string path = platform::resolve_for_create(text_file_name(dos_name));
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    platform::set_last_dos_error(platform::dos_error_from_errno(errno));
    return false;
  }
  g_file = f;
  g_path = path;
  g_error = 0;
  g_mirror = mirror_on;
  return true;
}

void text_file_close() {
  if (!g_file) return;
  if (std::fputc(26, g_file) == EOF) note_write_error();
  if (std::fclose(g_file) != 0) note_write_error();
  g_file = nullptr;
  g_path.clear();
}

bool text_file_is_open() { return g_file != nullptr; }
int text_file_error() { return g_error; }
const std::string& text_file_path() { return g_path; }
void set_text_mirror(bool on) { g_mirror = on; }
bool text_mirror() { return g_mirror; }

}  // namespace orvex::ui
