#pragma once
// Pieces the indicator-value screens share: a plain text file written as
// the protocol, the list and the means file are, and small drawing helpers.
#include <memory>
#include <string>
#include <string_view>

namespace orvex::platform {
class AppendStream;
}

namespace orvex::indicator::detail {

// A text file created (or emptied) under a DOS name.  Bytes go out as given;
// line() adds CR LF.  A failed write is remembered, the output goes on.
class TextOut {
 public:
  TextOut() = default;
  ~TextOut();
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;
  bool open(const std::string& dos_name);
  bool is_open() const { return out_ != nullptr; }
  void write(std::string_view bytes);
  void line(std::string_view text) {
    write(text);
    write("\r\n");
  }
  void flush();
  // Closes; with `eof_byte` one byte 26 is written first.
  void close(bool eof_byte = false);
  bool failed() const { return failed_; }

 private:
  std::unique_ptr<platform::AppendStream> out_;
  bool failed_ = false;
};

// `n` bytes at `p` upper-cased (program-wide rule) into `out`.
void upper_into(std::string& out, const char* p, std::size_t n);
// Whether `n` bytes at `p` upper-case to `upper`.
bool equals_upper(const char* p, std::size_t n, const std::string& upper);

// The 15-cell gauge of the assignment run at row 5, column 15.
void draw_run_gauge(int filled);

// A key-help line: `key` in FHELL2, `rest` in FARB_N.
void help_line(int row, int col, std::string_view key, std::string_view rest);

}  // namespace orvex::indicator::detail
