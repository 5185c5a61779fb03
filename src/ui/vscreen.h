#pragma once
// The virtual 25 x 80 text screen.  Every screen service draws here; a front
// end (terminal or key script) shows it.  Cells hold a code page 437
// character and a colour attribute (low nibble foreground, high nibble
// background, as on the PC: 0x1F is bright white on blue).
#include <cstdint>
#include <string>
#include <vector>

namespace orvex::ui {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

struct Tone {
  int frequency;  // hertz
  int ticks;      // clock ticks of 1/18.2 second
};

class VirtualScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  VirtualScreen();

  const Cell& at(int row, int col) const { return cells_[row * kCols + col]; }
  // Writes one cell; positions outside the screen are ignored.
  void put(int row, int col, Cell cell);
  void put(int row, int col, uint8_t ch, uint8_t attr) { put(row, col, Cell{ch, attr}); }
  void fill(Cell cell);

  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  bool cursor_visible() const { return cursor_visible_; }
  void set_cursor(int row, int col);
  void show_cursor(bool on);

  // Incremented on every change of cells or cursor, so a front end can tell
  // whether it needs to redraw.
  uint64_t generation() const { return generation_; }

  // Every tone sounded, in order (tests check warning tones here).
  const std::vector<Tone>& tones() const { return tones_; }
  void record_tone(int frequency, int ticks) { tones_.push_back({frequency, ticks}); }
  void clear_tones() { tones_.clear(); }

  // The characters of one row as code page 437 bytes (80 of them).
  std::string row_text(int row) const;
  // The screen as 25 lines of UTF-8 glyphs, each exactly 80 characters and
  // ended by a line feed; with attrs, a second block of 25 lines gives every
  // cell's attribute as two hex digits.
  std::string dump(bool attrs = false) const;

 private:
  std::vector<Cell> cells_;
  int cursor_row_ = 0;
  int cursor_col_ = 0;
  bool cursor_visible_ = true;
  uint64_t generation_ = 0;
  std::vector<Tone> tones_;
};

// The program's one screen.
VirtualScreen& screen();

}  // namespace orvex::ui
