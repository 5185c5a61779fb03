/*
 * Implements the shared text-file writer and the small helpers of the indicator-value screens.
 * TextOut wraps a platform append stream. open replaces any stream already open. After the first
 * file error, write and flush only set a flag. close can append byte 26 before closing.
 * Upper-casing goes through a 256-entry table built once from the code-page rule, and the gauge
 * and help-line helpers draw through the screen services.
 */
#include "indicator/zw_common.h"

#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/file_seam.h"
#include "ui/screen_services.h"

namespace orvex::indicator::detail {

TextOut::~TextOut() { close(); }

bool TextOut::open(const std::string& dos_name) {
  // Any stream still open is closed first, without the end byte, so a reused object starts fresh
  // with failed_ reset.
  close();
  failed_ = false;
  try {
    out_ = std::make_unique<platform::AppendStream>(platform::resolve_for_create(dos_name));
  } catch (const platform::FileError&) {
    return false;
  }
  return true;
}

void TextOut::write(std::string_view bytes) {
  if (!out_ || failed_ || bytes.empty()) return;
  try {
    out_->write(bytes);
  } catch (const platform::FileError&) {
    failed_ = true;
  }
}

void TextOut::flush() {
  if (!out_ || failed_) return;
  try {
    out_->flush();
  } catch (const platform::FileError&) {
    failed_ = true;
  }
}

void TextOut::close(bool eof_byte) {
  if (!out_) return;
  // The end byte goes through write, so it is skipped when an earlier write already failed.
  if (eof_byte) write("\x1A");
  if (!failed_) {
    try {
      out_->close();
    } catch (const platform::FileError&) {
      failed_ = true;
    }
  }
  // The stream is dropped even when closing threw, so is_open() is false afterwards.
  out_.reset();
}

namespace {

// The upper-casing rule as a table, for the loops over millions of lines.
struct UpperTable {
  char map[256];
  UpperTable() {
    for (int c = 0; c < 256; ++c) map[c] = static_cast<char>(cp437::upper(static_cast<uint8_t>(c)));
  }
};
const UpperTable kUpper;

}  // namespace

void upper_into(std::string& out, const char* p, std::size_t n) {
  out.resize(n);
  // Each byte indexes the table as unsigned, so bytes above 127 map by the code-page rule instead
  // of indexing below the table.
  for (std::size_t i = 0; i < n; ++i) out[i] = kUpper.map[static_cast<uint8_t>(p[i])];
}

bool equals_upper(const char* p, std::size_t n, const std::string& upper) {
  if (upper.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (kUpper.map[static_cast<uint8_t>(p[i])] != upper[i]) return false;
  return true;
}

void draw_run_gauge(int filled) {
  std::string bar(15, '\xB0');
  // Cells before `filled` (at most 15) get byte B2 and the rest keep B0; a `filled` of 0 or less
  // leaves all 15 cells as B0.
  for (int i = 0; i < filled && i < 15; ++i) bar[static_cast<std::size_t>(i)] = '\xB2';
  ui::write_at(5, 15, bar);
}

void help_line(int row, int col, std::string_view key, std::string_view rest) {
  const frame::Settings& s = frame::settings();
  ui::write_in(s.FHELL2, row, col, key);
  ui::write_in(s.FARB_N, row, col + static_cast<int>(key.size()), rest);
}

}  // namespace orvex::indicator::detail
