/*
 * Writes finished export text to a file and replays text on the console. write_text_export turns
 * the DOS name into a host path, writes the content and one byte 26 through an AppendStream, and
 * converts each FileError into the store error the error screens expect. echo_text finds, from the
 * end backwards, the lines that still show on the virtual screen and writes only those through the
 * console, so long texts are not drawn line by line.
 */
#include "export/text_export.h"

#include <cerrno>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/file_seam.h"
#include "store/errors.h"
#include "ui/console.h"
#include "ui/vscreen.h"

namespace orvex::exports {

std::string text_export_name(const std::string& dos_name) { return ui::text_file_name(dos_name); }

void write_text_export(const std::string& dos_name, std::string_view content) {
  const std::string name = text_export_name(dos_name);
  const std::string host = platform::resolve_for_create(name);
  try {
    platform::AppendStream out(host);
    out.write(content);
    out.write("\x1a");
    out.close();
  } catch (const platform::FileError& e) {
    if (e.operation() == "open") {
      const int code = platform::dos_error_from_errno(e.err());
      // A failed open is reported as a CREATE error; an errno with no DOS mapping (code 0) falls
      // back to access denied.
      throw store::OpenError("CREATE", name, code ? code : platform::kDosAccessDenied);
    }
    // A full disk or exceeded quota becomes DiskFull before the errno mapping, so these two cases
    // never reach WriteError.
    if (e.err() == ENOSPC || e.err() == EDQUOT) throw store::DiskFull("WRITE", name);
    const int code = platform::dos_error_from_errno(e.err());
    throw store::WriteError("WRITE", name, code ? code : platform::kDosAccessDenied);
  }
}

void echo_text(std::string_view content) {
  // Rows a line of n characters takes on the screen.
  constexpr size_t kCols = ui::VirtualScreen::kCols;
  // An empty line still takes one row; a line of kCols + 1 characters takes 2.
  auto rows_of = [&](size_t n) { return n == 0 ? size_t{1} : (n + kCols - 1) / kCols; };
  // From the end backwards, the lines that still fill the screen.
  size_t start = content.size();
  size_t rows = 0;
  size_t end = content.size();
  // The unfinished last line, if any, stands on the cursor row.
  const size_t last_break = content.rfind('\n');
  // With no LF at all, start and end are 0, so the loop is skipped and the whole content is
  // written as one unfinished line.
  if (last_break != std::string_view::npos) {
    rows += rows_of(content.size() - last_break - 1);
    end = last_break + 1;
    start = end;
  } else {
    start = 0;
    end = 0;
  }
  // Stops once the counted rows pass kRows; the line that tips the count is still taken, and its
  // top may scroll off.
  while (end > 0 && rows <= static_cast<size_t>(ui::VirtualScreen::kRows)) {
    // The line ending at content[end - 1] (its LF).
    const size_t prev = end >= 2 ? content.rfind('\n', end - 2) : std::string_view::npos;
    const size_t begin = prev == std::string_view::npos ? 0 : prev + 1;
    size_t len = end - 1 - begin;
    // A CR before the LF takes no screen column, so it is left out of the row count.
    if (len > 0 && content[begin + len - 1] == '\r') --len;
    rows += rows_of(len);
    start = begin;
    end = begin;
  }
  std::string_view rest = content.substr(start);
  while (!rest.empty()) {
    const size_t lf = rest.find('\n');
    std::string_view seg = rest.substr(0, lf);
    // Only a CR directly before an LF is dropped; the final segment without an LF is written as
    // is, with no newline after it.
    if (lf != std::string_view::npos && !seg.empty() && seg.back() == '\r') seg.remove_suffix(1);
    if (!seg.empty()) ui::con_write(seg);
    if (lf == std::string_view::npos) break;
    ui::con_newline();
    rest.remove_prefix(lf + 1);
  }
}

std::string num_width(long long v, int width) { return ui::format_integer(v, width); }

}  // namespace orvex::exports
