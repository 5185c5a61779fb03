// TEMPORARY stand-in for the output-file dialog until it is merged; to be
// deleted before the final commit.
#include <cstdio>

#include "export/output_file.h"
#include "platform/dos_path.h"
#include "platform/drives.h"
#include "platform/file_ops.h"
#include "platform/text.h"
#include "ui/form_input.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/screen_services.h"

namespace orvex::exports {

// When the path is blank, it is filled with the current drive, a colon and the directory name,
// padded to 60. Esc leaves the form with false; otherwise the entered name and path go to
// OUTFILTEST.
bool OUTFILE(int r, int c, std::string& name, std::string& path) {
  if (orvex::text::trim(path).empty()) path = orvex::text::pad(std::string(1, platform::current_drive()) + ":" + platform::dir_name(), 60);
  ui::write_at(r, c, "     Pfad:");
  ui::write_at(r + 1, c, "Dateiname:");
  ui::Form f;
  f.add(r, c + 11, path);
  f.add(r + 1, c + 11, name);
  f.read();
  if (ui::keyboard().last_key() == ui::key::kEsc) return false;
  return OUTFILTEST(r, c, name, path);
}

// A blank name fails. Opening with "wb" creates the file, or empties an existing one, and closes
// it again, so true means the file could be made.
bool OUTFILTEST(int, int, const std::string& name, const std::string& path) {
  if (orvex::text::trim(name).empty()) return false;
  const std::string full = output_file_name(name, path);
  std::FILE* f = std::fopen(platform::resolve_for_create(full).c_str(), "wb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// A backslash is added unless the path is empty or ends in ':' or '\'. For example, "C:" with
// "A.TXT" gives "C:A.TXT".
std::string output_file_name(const std::string& name, const std::string& path) {
  std::string p = orvex::text::trim(path);
  if (!p.empty() && p.back() != ':' && p.back() != '\\') p += '\\';
  return p + orvex::text::trim(name);
}

}  // namespace orvex::exports
