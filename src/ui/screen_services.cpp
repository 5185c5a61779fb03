/*
 * Keeps the current five-part colour setting and one whole-screen save buffer, and draws text,
 * blanks and frames into the shared virtual screen in attributes taken from that setting. Colour
 * texts are parsed part by part into PC attribute bytes and formatted back in a form the parser
 * accepts, so set_color() can return the old setting for a later call to restore. Region saves are
 * strings of character and attribute byte pairs; off-screen cells are dropped by
 * VirtualScreen::put.
 */
#include "ui/screen_services.h"

#include <vector>

#include "ui/frontend.h"
#include "ui/vscreen.h"

namespace orvex::ui {

namespace {

// Read by standard_attr() and enhanced_attr() on every write, so one set_color() call changes all
// later drawing.
ColorSetting g_color;
std::vector<Cell> g_saved_screen;  // empty until the first save

// Colour numbers of the PC palette, named as the colour letters spell them.
const char* const kColorNames[8] = {"N", "B", "G", "BG", "R", "RB", "GR", "W"};

// Colour letters: each sets its bits, so "bg", "gb", "rb" combine.
int color_bits(std::string_view letters, bool& bright) {
  // A colour may also be given by its number, 0-15.
  std::string_view digits = letters;
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
  // Only one or two digits count as a number: "14" gives n = 14, sets bright from bit 8 and
  // returns 6; longer digit runs fall to the letter loop, which ignores digits.
  if (!digits.empty() && digits.size() <= 2 &&
      digits.find_first_not_of("0123456789") == std::string_view::npos) {
    int n = 0;
    for (char d : digits) n = n * 10 + (d - '0');
    if (n & 8) bright = true;
    return n & 7;
  }
  int bits = 0;
  // Letters OR their bits together, so "bg" and "gb" both give 3 and "rw" gives 7; bright is only
  // ever set here, never cleared.
  for (char c : letters) {
    switch (c) {
      case 'n': case 'N': break;
      case 'b': case 'B': bits |= 1; break;
      case 'g': case 'G': bits |= 2; break;
      case 'r': case 'R': bits |= 4; break;
      case 'w': case 'W': bits |= 7; break;
      case '+': case '*': bright = true; break;
      default: break;  // blanks and unknown letters are ignored
    }
  }
  return bits;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

void write_cells(int row, int col, std::string_view text, uint8_t attr) {
  VirtualScreen& s = screen();
  int c = col;
  for (char ch : text) {
    if (c >= VirtualScreen::kCols) break;
    s.put(row, c, static_cast<uint8_t>(ch), attr);
    ++c;
  }
  // The cursor column is capped at the column count, so a 10-character write at column 75 leaves
  // it one past the last column; it is set even when the row is off screen.
  s.set_cursor(row, col + static_cast<int>(text.size()) > VirtualScreen::kCols
                        ? VirtualScreen::kCols
                        : col + static_cast<int>(text.size()));
}

}  // namespace

uint8_t parse_color_part(std::string_view part) {
  part = trim(part);
  size_t slash = part.find('/');
  bool fg_bright = false, bg_bright = false;
  // Without a slash substr(0, npos) takes the whole part and the background stays black; "gr+/b"
  // gives foreground 6 plus bright 8 and background 1, so 0x1E.
  int fg = color_bits(part.substr(0, slash), fg_bright);
  int bg = 0;
  if (slash != std::string_view::npos) bg = color_bits(part.substr(slash + 1), bg_bright);
  return static_cast<uint8_t>((fg | (fg_bright ? 8 : 0)) | ((bg | (bg_bright ? 8 : 0)) << 4));
}

ColorSetting parse_color(std::string_view text, const ColorSetting& base) {
  if (trim(text).empty()) return ColorSetting{};
  ColorSetting out = base;
  int index = 0;
  // Parts fill the five attributes in order; an empty part between commas keeps base's value and a
  // sixth part is never read: "w/b,,r" sets attribute 0 to 0x17, keeps 1 and sets 2 to 0x04.
  while (index < 5) {
    size_t comma = text.find(',');
    std::string_view part = trim(text.substr(0, comma));
    if (!part.empty()) out.attr[index] = parse_color_part(part);
    ++index;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

// The names combine the same bits the parser ORs, so 0x1E gives "GR+/B", which parse_color_part
// turns back into 0x1E.
std::string format_color_part(uint8_t attr) {
  std::string s = kColorNames[attr & 7];
  if (attr & 0x08) s += '+';
  s += '/';
  s += kColorNames[(attr >> 4) & 7];
  if (attr & 0x80) s += '*';
  return s;
}

std::string format_color(const ColorSetting& setting) {
  std::string s;
  for (int i = 0; i < 5; ++i) {
    if (i) s += ',';
    s += format_color_part(setting.attr[i]);
  }
  return s;
}

// The previous setting comes back as full five-part text, so handing it to set_color() restores
// every part.
std::string set_color(std::string_view text) {
  std::string previous = format_color(g_color);
  g_color = parse_color(text, g_color);
  return previous;
}

std::string color_query() { return format_color(g_color); }
const ColorSetting& current_color() { return g_color; }
uint8_t standard_attr() { return g_color.attr[0]; }
uint8_t enhanced_attr() { return g_color.attr[1]; }

void write_at(int row, int col, std::string_view text) {
  write_cells(row, col, text, standard_attr());
}

void write_at_enhanced(int row, int col, std::string_view text) {
  write_cells(row, col, text, enhanced_attr());
}

void write_at_attr(int row, int col, std::string_view text, uint8_t attr) {
  write_cells(row, col, text, attr);
}

// The colour text is applied over the current setting, so parts it leaves out keep their current
// value while the text is written.
void write_in(const std::string& color, int row, int col, std::string_view text) {
  const std::string old = set_color(color);
  write_at(row, col, text);
  set_color(old);
}

void clear_region(int top, int left, int bottom, int right) {
  VirtualScreen& s = screen();
  const uint8_t attr = standard_attr();
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) s.put(r, c, ' ', attr);
  s.set_cursor(top, left);
}

void clear_screen() {
  screen().fill(Cell{' ', standard_attr()});
  screen().set_cursor(0, 0);
}

// A one-column rectangle, even a single cell, is a vertical line and a one-row rectangle a
// horizontal one; otherwise the sides run between the corners, which are put last.
void frame(int top, int left, int bottom, int right, const uint8_t chars[6], uint8_t attr) {
  VirtualScreen& s = screen();
  if (left == right) {
    for (int r = top; r <= bottom; ++r) s.put(r, left, chars[5], attr);
    return;
  }
  if (top == bottom) {
    for (int c = left; c <= right; ++c) s.put(top, c, chars[4], attr);
    return;
  }
  for (int c = left + 1; c < right; ++c) {
    s.put(top, c, chars[4], attr);
    s.put(bottom, c, chars[4], attr);
  }
  for (int r = top + 1; r < bottom; ++r) {
    s.put(r, left, chars[5], attr);
    s.put(r, right, chars[5], attr);
  }
  s.put(top, left, chars[0], attr);
  s.put(top, right, chars[1], attr);
  s.put(bottom, right, chars[2], attr);
  s.put(bottom, left, chars[3], attr);
}

void box(int top, int left, int bottom, int right) {
  static const uint8_t kSingle[6] = {218, 191, 217, 192, 196, 179};
  frame(top, left, bottom, right, kSingle, standard_attr());
  screen().set_cursor(top + 1, left + 1);
}

void double_box(int top, int left, int bottom, int right) {
  static const uint8_t kDouble[6] = {201, 187, 188, 200, 205, 186};
  frame(top, left, bottom, right, kDouble, standard_attr());
  screen().set_cursor(top + 1, left + 1);
}

void save_screen() {
  const VirtualScreen& s = screen();
  // Cells are stored row by row, the order restore_screen() reads them back.
  g_saved_screen.clear();
  g_saved_screen.reserve(VirtualScreen::kRows * VirtualScreen::kCols);
  for (int r = 0; r < VirtualScreen::kRows; ++r)
    for (int c = 0; c < VirtualScreen::kCols; ++c) g_saved_screen.push_back(s.at(r, c));
}

void restore_screen() {
  // Restoring before any save leaves the screen alone, like an empty buffer.
  if (g_saved_screen.empty()) return;
  VirtualScreen& s = screen();
  size_t i = 0;
  for (int r = 0; r < VirtualScreen::kRows; ++r)
    for (int c = 0; c < VirtualScreen::kCols; ++c) s.put(r, c, g_saved_screen[i++]);
}

std::string save_region(int top, int left, int bottom, int right) {
  const VirtualScreen& s = screen();
  std::string out;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      // Off-screen cells are stored as a value-initialised Cell, so the text always holds two
      // bytes for every cell of the rectangle and restore_region() stays aligned.
      Cell cell = (r >= 0 && r < VirtualScreen::kRows && c >= 0 && c < VirtualScreen::kCols)
                      ? s.at(r, c)
                      : Cell{};
      out.push_back(static_cast<char>(cell.ch));
      out.push_back(static_cast<char>(cell.attr));
    }
  return out;
}

void restore_region(int top, int left, int bottom, int right, std::string_view saved) {
  VirtualScreen& s = screen();
  size_t i = 0;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      // Stops at the first cell the text does not fully cover; bytes beyond the rectangle are
      // ignored.
      if (i + 2 > saved.size()) return;
      s.put(r, c, static_cast<uint8_t>(saved[i]), static_cast<uint8_t>(saved[i + 1]));
      i += 2;
    }
}

void cursor_on(bool on) { screen().show_cursor(on); }
bool cursor_is_on() { return screen().cursor_visible(); }
void set_cursor(int row, int col) { screen().set_cursor(row, col); }
int cursor_row() { return screen().cursor_row(); }
int cursor_col() { return screen().cursor_col(); }

void tone(int frequency, int ticks) {
  screen().record_tone(frequency, ticks);
  if (Frontend* fe = frontend()) fe->tone(frequency, ticks);
}

// Leaves the screen's cells and cursor position as they are.
void reset_screen_services() {
  g_color = ColorSetting{};
  g_saved_screen.clear();
  screen().show_cursor(true);
}

}  // namespace orvex::ui
