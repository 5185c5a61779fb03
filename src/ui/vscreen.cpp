/*
 * Keeps the virtual screen's cells in one row-major vector with the cursor position and
 * visibility, and bumps generation_ whenever a call changes them, so readers can tell whether
 * anything changed. dump() renders the cells as UTF-8 text, optionally followed by each cell's
 * attribute in hex.
 */
#include "ui/vscreen.h"

#include <cstdio>

#include "platform/cp437.h"

namespace orvex::ui {

VirtualScreen::VirtualScreen() : cells_(kRows * kCols) {}

void VirtualScreen::put(int row, int col, Cell cell) {
  // Off-screen positions are dropped here, so callers may pass positions past the edge; rewriting
  // an identical cell leaves generation_ alone.
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return;
  Cell& c = cells_[row * kCols + col];
  if (c == cell) return;
  c = cell;
  ++generation_;
}

void VirtualScreen::fill(Cell cell) {
  for (auto& c : cells_) c = cell;
  ++generation_;
}

void VirtualScreen::set_cursor(int row, int col) {
  if (row == cursor_row_ && col == cursor_col_) return;
  cursor_row_ = row;
  cursor_col_ = col;
  ++generation_;
}

void VirtualScreen::show_cursor(bool on) {
  if (on == cursor_visible_) return;
  cursor_visible_ = on;
  ++generation_;
}

std::string VirtualScreen::row_text(int row) const {
  std::string s(kCols, ' ');
  for (int c = 0; c < kCols; ++c) s[c] = static_cast<char>(at(row, c).ch);
  return s;
}

std::string VirtualScreen::dump(bool attrs) const {
  std::string out;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) cp437::append_utf8(out, cp437::to_unicode(at(r, c).ch));
    out.push_back('\n');
  }
  if (attrs) {
    char hex[3];
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        std::snprintf(hex, sizeof hex, "%02X", at(r, c).attr);
        out += hex;
      }
      out.push_back('\n');
    }
  }
  return out;
}

VirtualScreen& screen() {
  static VirtualScreen s;
  return s;
}

}  // namespace orvex::ui
