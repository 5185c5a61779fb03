// Writing an export file and showing the end of what was written.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "export/export_screens.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "ui/console.h"
#include "ui/screen_services.h"

namespace orvex::exports {

int write_export_file(const std::string& dos_name, std::string_view bytes) {
  const std::string host = platform::resolve_for_create(dos_name);
  const int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return platform::dos_error_from_errno(errno);
  int err = 0;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = platform::dos_error_from_errno(errno);
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0 && err == 0) err = platform::dos_error_from_errno(errno);
  return err;
}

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
