// Showing the end of what an export wrote.
#include <algorithm>
#include <cerrno>

#include "export/export_screens.h"
#include "ui/console.h"
#include "ui/screen_services.h"

namespace orvex::exports {

// Drops one trailing byte 26 and one final line feed, then walks back over `rows` line breaks and
// prints each line without its CR. For example "a\r\nb\r\nc\r\n" plus byte 26 with rows 2 prints
// "b" and "c".
void show_text_tail(std::string_view bytes, int rows) {
  if (!bytes.empty() && bytes.back() == '\x1a') bytes.remove_suffix(1);
  if (!bytes.empty() && bytes.back() == '\n') bytes.remove_suffix(1);
  // Back from the end over `rows` line breaks.
  size_t start = bytes.size();
  for (int n = 0; n < rows && start > 0; ++n) {
    const size_t nl = bytes.rfind('\n', start - 1);
    start = nl == std::string_view::npos ? 0 : nl;
  }
  if (start > 0 || (!bytes.empty() && bytes[0] == '\n')) ++start;
  std::string_view tail = bytes.substr(std::min(start, bytes.size()));
  size_t pos = 0;
  while (pos <= tail.size() && !tail.empty()) {
    size_t nl = tail.find('\n', pos);
    if (nl == std::string_view::npos) nl = tail.size();
    std::string_view l = tail.substr(pos, nl - pos);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    ui::con_write(l);
    ui::con_newline();
    pos = nl + 1;
  }
}

}  // namespace orvex::exports
