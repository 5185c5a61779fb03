/*
 * Derives the species list's index paths from its path, builds the fixed-width display line of a
 * species entry, and forms the keys of relevé data lines. for_each_line seeks with
 * releve_lines_key, so the data area must be ordered by that key. A long title is the padded
 * relevé code, one blank, then the title.
 */
#include "fileset/tables.h"

#include "store/work_areas.h"

#include <cstdio>

#include "platform/cp437.h"
#include "platform/text.h"

namespace orvex::fileset {

namespace {

using text::pad;
using text::trim_right;

}  // namespace

std::string base_path(std::string_view path) {
  // Only a "." in the last step counts: "D:\V1.0\PROJ" has no extension.
  const size_t step = path.find_last_of("\\/:");
  const size_t dot = path.rfind('.');
  // With no dot in the last step a dot is appended, so an extension can follow directly:
  // "C:\DATA\ART.DBF" gives "C:\DATA\ART.", "D:\V1.0\PROJ" gives "D:\V1.0\PROJ.".
  if (dot == std::string_view::npos || (step != std::string_view::npos && dot < step)) {
    return std::string(path) + ".";
  }
  return std::string(path.substr(0, dot + 1));
}

std::string name_index_path(std::string_view list_path) {
  return base_path(list_path) + kExtNameIndex;
}

std::string code_index_path(std::string_view list_path) {
  return base_path(list_path) + kExtCodeIndex;
}

std::string AAZEILE(std::string_view layer, std::string_view deck, std::string_view soz,
                    std::string_view vit, std::string_view name, std::string_view code,
                    int soz_width, int vit_width) {
  std::string line = pad(layer, 1);
  line += ' ';
  // Cover, sociability and vitality are trimmed and joined without separators, then padded to
  // their combined width.
  line += pad(trim_right(deck) + trim_right(soz) + trim_right(vit),
              static_cast<size_t>(kDeckWidth + soz_width + vit_width));
  line += ' ';
  line += pad(name, kNameWidth);
  line += code;
  return pad(line, kDisplayLineWidth);
}

std::string releve_lines_key(std::string_view code) {
  return fileset::releve_code_key(code);
}

int for_each_line(store::Area& data, std::string_view code,
                  const std::function<bool(store::Area&)>& f) {
  const std::string key = releve_code_key(code);
  const int code_field = data.field_index(fld::AUFNCODE);
  int n = 0;
  if (!data.seek(releve_lines_key(code))) return 0;
  // The count includes the line on which f returned false.
  for (; !data.eof() && releve_code_key(data.get(code_field)) == key; data.skip()) {
    ++n;
    if (!f(data)) break;
  }
  return n;
}

std::string releve_line_key(std::string_view code, int line) {
  char number[16];
  std::snprintf(number, sizeof number, "%4d", line);
  std::string n(number);
  // "%4d" turns 7 into "   7"; a number wider than four characters, such as 12345, becomes "****".
  if (n.size() > 4) n = "****";
  return releve_lines_key(code) + n;
}

std::string stored_species_name(std::string_view name) {
  // Without a brace, npos makes substr keep the whole name.
  const size_t brace = name.find('{');
  return trim_right(name.substr(0, brace));
}

std::string make_langtitel(std::string_view code, std::string_view title) {
  return pad(code, fileset::kReleveCodeWidth) + " " + std::string(title);
}

std::string langtitel_title(std::string_view langtitel) {
  constexpr size_t kTitleStart = fileset::kReleveCodeWidth + 1;
  // A long title no longer than the code and its blank has no title part.
  if (langtitel.size() <= kTitleStart) return {};
  return std::string(langtitel.substr(kTitleStart));
}

}  // namespace orvex::fileset
