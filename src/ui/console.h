#pragma once
// Console line output and the text-output file.
//
// Line output writes at the screen cursor in the standard colour and moves
// the cursor on; text reaching past column 79 continues on the next row, and
// a line break on the bottom row scrolls the screen up by one row.  While a
// text-output file is open and mirroring is on, every byte of line output
// (values, the blank of con_write_blank, the CR LF of con_newline) is copied
// into the file as it stands, so the file holds exactly what the screen got.
//
// Numbers without an explicit format are right-aligned in a width of their
// own: whole numbers in 10 columns, other numbers in 13 columns with two
// decimals (10 for the integer part, the point, 2 decimals).  A number that
// does not fit its width fills it with asterisks.
#include <concepts>
#include <string>
#include <string_view>

namespace orvex::ui {

constexpr int kIntegerWidth = 10;
constexpr int kDecimalWidth = 13;
constexpr int kDefaultDecimals = 2;

// A number right-aligned in `width` columns with `decimals` decimals (rounded
// half away from zero); asterisks over the whole width when it does not fit.
std::string format_number(double value, int width, int decimals);
std::string format_integer(long long value, int width = kIntegerWidth);

// New line: CR LF; the cursor goes to column 0 of the next row.
void con_newline();
// Write a value at the cursor without a line break.
void con_write(std::string_view text);
void con_write(long long value);
void con_write(double value);
// Write a value followed by one blank.
void con_write_blank(std::string_view text);
void con_write_blank(long long value);
void con_write_blank(double value);

// Every other integer type writes as a whole number (characters are text:
// pass them as a string).
template <class T>
concept ConsoleInteger = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                         !std::same_as<T, long long>;
template <ConsoleInteger T>
void con_write(T value) { con_write(static_cast<long long>(value)); }
template <ConsoleInteger T>
void con_write_blank(T value) { con_write_blank(static_cast<long long>(value)); }
// New line, "Press any key to continue..." and one key awaited (returned; it
// is also the last key).  The prompt is not copied into the text-output file.
int con_wait();

// Whether line output reaches the screen (the text-output file gets it either
// way).  On by default.
void set_console_echo(bool on);
bool console_echo();

// Opens the text-output file: creates or empties the file named by the DOS
// name, adding ".TXT" when the name has no extension; a file already open is
// closed first.  Mirroring is switched to `mirror`.  Returns false when the
// file cannot be created (the DOS error code is in last_dos_error()).
bool text_file_open(const std::string& dos_name, bool mirror = true);
// Writes the end-of-file byte 26 and closes; nothing happens when no file is
// open.
void text_file_close();
bool text_file_is_open();
// The DOS error code of the first write that failed since the file was
// opened (a full disk), 0 when every byte arrived; still readable after the
// close.
int text_file_error();
// The host path of the open file (empty when none).
const std::string& text_file_path();
void set_text_mirror(bool on);
bool text_mirror();
// The name with ".TXT" added when its last path step has no extension.
std::string text_file_name(const std::string& dos_name);

}  // namespace orvex::ui
