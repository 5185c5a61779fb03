/*
 * Creates the indicator tables the program ships: two empty templates from field lists, and an
 * example table filled from a pipe-separated text file in the data directory. Each write opens its
 * own WorkAreas, selects area 1, creates the table there and closes all areas before returning.
 */
#include "templates/indicator_templates.h"

#include <filesystem>
#include <fstream>

#include "templates/templates.h"
#include "indicator/indicator_values.h"
#include "platform/cp437.h"
#include "store/work_areas.h"

namespace orvex::indicator {

namespace fs = std::filesystem;

namespace {

std::string join(const std::string& dir, const std::string& name) {
  return (fs::path(dir) / name).string();
}

void create_empty(const std::string& path, const std::vector<store::FieldSpec>& fields) {
  store::WorkAreas w;
  w.select(1);
  w.create(path, fields);
  w.close_all();
}

// Always returns at least one field: an empty text gives one empty field, and a trailing separator
// adds an empty one, so "a|" gives "a" and "".
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == sep) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

}  // namespace

void write_indicator_templates(const std::string& dir) {
  fs::create_directories(dir);
  create_empty(join(dir, kAssignTemplate), indicator_table_fields(true));
  create_empty(join(dir, kResultTemplate), result_table_fields());
}

int write_example_table(const std::string& dir, const std::string& data_dir) {
  const std::string src = join(data_dir, kExampleData);
  std::ifstream in(src);
  if (!in) throw fileset::TemplateDataError(src + ": cannot be read");
  fs::create_directories(dir);
  store::WorkAreas w;
  w.select(1);
  w.create(join(dir, kDefaultTableName), indicator_table_fields(false));
  store::Area& a = w.current();
  a.append_blank();
  // A leading record holding only a note comes before the data rows and is not counted in the
  // returned total.
  a.replace("ARTNAME", cp437::lit(" Beispielwerte für die Demo-Arten, nicht die publizierten!"));
  std::string line;
  int n = 0, no = 0;
  while (std::getline(in, line)) {
    ++no;
    // Dropping a trailing CR lets files with CRLF line ends parse; no counts every line, skipped
    // ones too, so an error names the file's own line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = split(line, '|');
    // A line needs eight fields, a non-empty name and a layer of at most one character; fields
    // from the third on go to ZW_ plus each letter of kLetters in order.
    if (f.size() != 8 || f[0].empty() || f[1].size() > 1)
      throw fileset::TemplateDataError(src + ":" + std::to_string(no) +
                                       ": expected name|layer|L|T|K|F|R|N");
    a.append_blank();
    a.replace("ARTNAME", cp437::from_utf8(f[0]));
    a.replace("STR", f[1]);
    for (int i = 0; i < kIndicators; ++i)
      a.replace(std::string("ZW_") + kLetters[i], f[static_cast<std::size_t>(2 + i)]);
    ++n;
  }
  w.close_all();
  return n;
}

}  // namespace orvex::indicator
