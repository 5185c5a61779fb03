#include "indicator/zw_common.h"

#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "ui/screen_services.h"

namespace orvex::indicator::detail {

bool TextOut::open(const std::string& dos_name) {
  close();
  failed_ = false;
  f_ = std::fopen(platform::resolve_for_create(dos_name).c_str(), "wb");
  return f_ != nullptr;
}

void TextOut::write(std::string_view bytes) {
  if (f_ && !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f_) != bytes.size())
    failed_ = true;
}

void TextOut::flush() {
  if (f_ && std::fflush(f_) != 0) failed_ = true;
}

void TextOut::close(bool eof_byte) {
  if (!f_) return;
  if (eof_byte) write("\x1A");
  if (std::fclose(f_) != 0) failed_ = true;
  f_ = nullptr;
}

void upper_into(std::string& out, const char* p, std::size_t n) {
  out.resize(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = cp437::upper(p[i]);
}

bool equals_upper(const char* p, std::size_t n, const std::string& upper) {
  if (upper.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (cp437::upper(p[i]) != upper[i]) return false;
  return true;
}

void draw_run_gauge(int filled) {
  std::string bar(15, '\xB0');
  for (int i = 0; i < filled && i < 15; ++i) bar[static_cast<std::size_t>(i)] = '\xB2';
  ui::write_at(5, 15, bar);
}

void help_line(int row, int col, std::string_view key, std::string_view rest) {
  const frame::Settings& s = frame::settings();
  ui::write_in(s.FHELL2, row, col, key);
  ui::write_in(s.FARB_N, row, col + static_cast<int>(key.size()), rest);
}

}  // namespace orvex::indicator::detail
