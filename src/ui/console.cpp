/*
 * Carries console line output to the virtual screen and, while a text-output file is open with
 * mirroring on, copies the same bytes into that file. Every value write goes through out(), which
 * draws at the screen cursor only when echo is on and then hands the bytes to mirror();
 * con_newline pairs screen_newline with a mirrored CR LF. The open file, its host path, the mirror
 * switch and the first write error are file-level state shared by text_file_open, the writers and
 * text_file_close.
 */
#include "ui/console.h"

#include <cerrno>
#include <cmath>
#include <memory>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/file_seam.h"
#include "store/field.h"
#include "ui/keyboard.h"
#include "ui/screen_services.h"
#include "ui/vscreen.h"

namespace orvex::ui {

namespace {

bool g_echo = true;
bool g_mirror = false;
// Written through the file seam, so a full disk can be tested.
std::unique_ptr<platform::AppendStream> g_file;
std::string g_path;
// Only the first failure since a successful open is kept; later failures leave it unchanged.
int g_error = 0;

// A failed write (a full disk) is remembered for the caller to report; the
// output goes on so that the screen still shows everything.
void note_write_error(int err) {
  if (g_error) return;
  g_error = platform::dos_error_from_errno(err);
  // A mapping result of 0 would read as "no error", so any failure the mapping does not know is
  // recorded as access denied.
  if (!g_error) g_error = platform::kDosAccessDenied;
  platform::set_last_dos_error(g_error);
}

void mirror(std::string_view bytes) {
  // Nothing is written without an open file, with mirroring off or for empty text; write errors
  // are noted, not thrown, so screen output goes on.
  if (!g_file || !g_mirror || bytes.empty()) return;
  try {
    g_file->write(bytes);
  } catch (const platform::FileError& e) {
    note_write_error(e.err());
  }
}

void scroll_up() {
  VirtualScreen& s = screen();
  // Each row is copied one row up, which drops row 0; the bottom row is then blanked in the
  // standard colour.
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
    // Wrapping is checked before each character, so the 81st character of a row lands in column 0
    // of the next row, scrolling when that is the bottom row.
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
  // One formatter for the whole program: numbers look the same on the
  // console, in the text-output file and in the tables.
  return store::format_number_or_stars(value, width, decimals < 0 ? 0 : decimals);
}

std::string format_integer(long long value, int width) {
  std::string s = std::to_string(value);
  // Example: 12345678901 has 11 digits, so with width 10 the result is ten asterisks.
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
  // The prompt is written with screen_text directly, not out(), so it appears even with echo off
  // and never reaches the text file.
  screen_newline();
  screen_text("Press any key to continue...");
  return keyboard().wait();
}

void set_console_echo(bool on) { g_echo = on; }
bool console_echo() { return g_echo; }

std::string text_file_name(const std::string& dos_name) {
  // Only the part after the last backslash, slash or colon is searched for a dot:
  // "C:\DATA.DIR\LIST" becomes "C:\DATA.DIR\LIST.TXT".
  size_t last_step = dos_name.find_last_of("\\/:");
  size_t start = last_step == std::string::npos ? 0 : last_step + 1;
  if (dos_name.find('.', start) == std::string::npos) return dos_name + ".TXT";
  return dos_name;
}

bool text_file_open(const std::string& dos_name, bool mirror_on) {
  // Closing first writes the end-of-file byte to any file already open and clears its path.
  text_file_close();
  std::string path = platform::resolve_for_create(text_file_name(dos_name));
  try {
    g_file = std::make_unique<platform::AppendStream>(path);
  } catch (const platform::FileError& e) {
    platform::set_last_dos_error(platform::dos_error_from_errno(e.err()));
    return false;
  }
  // Path, error and mirror switch change only after the stream was created; a failed open keeps
  // the error code of the earlier file.
  g_path = path;
  g_error = 0;
  g_mirror = mirror_on;
  return true;
}

void text_file_close() {
  if (!g_file) return;
  try {
    // The end-of-file byte is written whether or not mirroring is on.
    g_file->write("\x1A");
    g_file->close();
  } catch (const platform::FileError& e) {
    note_write_error(e.err());
  }
  // The stream is dropped even when the final write failed; g_error stays set so it can still be
  // read.
  g_file.reset();
  g_path.clear();
}

bool text_file_is_open() { return g_file != nullptr; }
int text_file_error() { return g_error; }
const std::string& text_file_path() { return g_path; }
void set_text_mirror(bool on) { g_mirror = on; }
bool text_mirror() { return g_mirror; }

}  // namespace orvex::ui
