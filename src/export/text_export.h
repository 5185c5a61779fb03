#pragma once
// Text files of the exports: the writers build a file's lines as a value,
// the screens write it and show it as the console would have shown it.
//
// Every line ends with CR LF; the written file ends with one end-of-file
// byte (26).  The echo on the screen gives the screen the console output
// would leave: only the rows still visible at the end are drawn, so a table
// of several megabytes does not scroll through the screen line by line.
#include <string>
#include <string_view>

namespace orvex::exports {

// A file's text, line by line.
class TextOut {
 public:
  void line(std::string_view s) {
    text_ += s;
    text_ += "\r\n";
  }
  void empty_line() { text_ += "\r\n"; }
  void put(std::string_view s) { text_ += s; }
  void put(char c) { text_ += c; }
  void put(size_t n, char c) { text_.append(n, c); }
  void end_line() { text_ += "\r\n"; }
  void reserve(size_t n) { text_.reserve(n); }
  const std::string& text() const { return text_; }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

// The name a text export writes under: ".TXT" added when the name has no
// dot (the name as typed; "MULVAIMP." keeps its dot and so has no
// extension).
std::string text_export_name(const std::string& dos_name);

// Writes `content` and the end-of-file byte into the file `dos_name` (".TXT"
// added as above), replacing what is there.  A file that cannot be created
// or written throws store::OpenError / store::DiskFull / store::WriteError
// for the error screens.
void write_text_export(const std::string& dos_name, std::string_view content);

// Console lines: shows `content` (CR LF line ends) at the screen cursor as
// line output would, in the standard colour.
void echo_text(std::string_view content);

// A line of n copies of a character.
inline std::string rule(char c, size_t n) { return std::string(n, c); }

// A whole number without leading blanks.
inline std::string num(long long v) { return std::to_string(v); }

// A number right-aligned in `width` places; asterisks when it does not fit.
std::string num_width(long long v, int width);

}  // namespace orvex::exports
