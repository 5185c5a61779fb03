#pragma once
// Drawing services over the virtual screen: colour settings, writing text,
// clearing, frames, saving and restoring the screen or a region, the cursor
// and tones.  Every screen of the program is drawn through these calls, so
// they keep the one "current colour" that the program switches with
// set_color() and restores from the value set_color() returned.
//
// Rows run 0-24 and columns 0-79; cells outside the screen are skipped, never
// an error (shadows and lines may reach past the edge).
#include <cstdint>
#include <string>
#include <string_view>

namespace orvex::ui {

// ---- Colour settings ------------------------------------------------------
// A colour setting has five parts: standard, enhanced, border, background and
// unselected.  As text it is comma-separated "fg/bg" parts; the colour
// letters are n b g bg r rb gr w (either case, letters of one colour may come
// in any order: "gb" is cyan too), "+" after the foreground makes it bright,
// "*" after the background makes the background bright; a colour may also be
// its number 0-15.  A part without "/" is a foreground on black.
struct ColorSetting {
  uint8_t attr[5] = {0x07, 0x70, 0x00, 0x00, 0x70};  // W/N,N/W,N/N,N/N,N/W
};

// One "fg/bg" part as a PC attribute (low nibble foreground, high nibble
// background).
uint8_t parse_color_part(std::string_view part);
// A whole colour text applied over `base`: empty parts and parts beyond those
// given keep base's value, so "w/b" changes only the standard colour.  An
// empty text gives the default setting.
ColorSetting parse_color(std::string_view text, const ColorSetting& base = ColorSetting{});
// The five parts as upper-case text, e.g. "W/B,GR+/GR,N/N,N/N,N/W".
std::string format_color(const ColorSetting& setting);
std::string format_color_part(uint8_t attr);

// Sets the current colour from a colour text; returns the previous setting
// as format_color() writes it, so it can be handed back to set_color().
std::string set_color(std::string_view text);
// The current setting as text (five parts, upper case).
std::string color_query();
const ColorSetting& current_color();
uint8_t standard_attr();
uint8_t enhanced_attr();

// ---- Writing ---------------------------------------------------------------
// Writes code page 437 text at row, col in the standard colour; the cursor
// ends on the cell after the last character (column 80 after a write that
// reaches the right edge).  Text past column 79 is cut off.
void write_at(int row, int col, std::string_view text);
// The same in the enhanced colour (input fields, highlighted items).
void write_at_enhanced(int row, int col, std::string_view text);
// The same in an explicit attribute.
void write_at_attr(int row, int col, std::string_view text, uint8_t attr);
// The same in the standard colour of a colour string; the colour that was
// current stays current.
void write_in(const std::string& color, int row, int col, std::string_view text);

// Fill with blanks in the standard colour.  The cursor goes to top, left.
void clear_region(int top, int left, int bottom, int right);
void clear_screen();

// Single-line frame (218 196 191 179 217 192) in the standard colour; the
// inside is not touched.  With left == right a vertical line (179), with
// top == bottom a horizontal line (196).
void box(int top, int left, int bottom, int right);
// Double-line frame (201 205 187 186 188 200) for the error screens.
void double_box(int top, int left, int bottom, int right);
// Frame from explicit characters: the corners top-left, top-right,
// bottom-right, bottom-left, then horizontal and vertical, in `attr`.
void frame(int top, int left, int bottom, int right, const uint8_t chars[6], uint8_t attr);

// ---- Saving and restoring ---------------------------------------------------
// One unnamed whole-screen buffer: save overwrites it, restore redraws it.
// The cursor is not part of it.
void save_screen();
void restore_screen();
// Characters and attributes of a rectangle, row by row, two bytes per cell,
// character first (the characters are at the even 0-based indexes).
std::string save_region(int top, int left, int bottom, int right);
// Puts such a text back; a text shorter than the rectangle fills only as far
// as it reaches.
void restore_region(int top, int left, int bottom, int right, std::string_view saved);

// ---- Cursor and tone -------------------------------------------------------
void cursor_on(bool on);
bool cursor_is_on();
void set_cursor(int row, int col);
int cursor_row();
int cursor_col();

// Sounds a tone (hertz, clock ticks of 1/18.2 second): recorded on the
// virtual screen and passed to the front end, if any.
void tone(int frequency, int ticks);

// Back to the start-up state: default colour, empty screen buffer, cursor on.
// For tests.
void reset_screen_services();

}  // namespace orvex::ui
