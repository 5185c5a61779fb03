/*
 * Defines the field lists and default header items of the shipped tables and writes those tables,
 * each through its own TableWriter. Data files are read as UTF-8 lines, converted to code page 437
 * and checked, and any bad line throws TemplateDataError naming the path and 1-based line number.
 * Every writer creates its target directories first, then creates a table, appends records and
 * fills the record just appended; the table is closed when its writer is closed or destroyed.
 * write_demo writes the relevé data table first, because the relevé table needs its line and name
 * counts, and writes the internal species table last.
 */
#include "templates/templates.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include "templates/indicator_templates.h"
#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "store/work_areas.h"

namespace orvex::fileset {

namespace fs = std::filesystem;

namespace {

// ------------------------------------------------------------ text helpers

std::string right_aligned(const std::string& text, int width) {
  // Cuts from the right when the text is too long, so only the first `width` bytes remain;
  // otherwise pads on the left, e.g. "Datum:" at width 22 becomes 16 blanks plus the label.
  if (static_cast<int>(text.size()) >= width) return text.substr(0, static_cast<std::size_t>(width));
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

// Used for UTF-8 literals that must be stored in code page 437.
std::string cp(const char* utf8) { return cp437::from_utf8(utf8); }

// Always yields at least one part: an empty line gives one empty part, and "a||b" gives "a", "",
// "b"; a trailing separator adds an empty last part.
std::vector<std::string> split(const std::string& line, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = line.find(sep, start);
    parts.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// The lines of a UTF-8 data file without their line ends.
std::vector<std::string> read_lines(const std::string& path) {
  // Opened in binary mode, so a CR before the LF stays in the line and is stripped below, which
  // lets CRLF and LF files read alike.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw TemplateDataError(path + ": cannot be read");
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string host_join(const std::string& dir, const std::string& name) {
  return (fs::path(dir) / name).string();
}

// The error code from create_directories is ignored; only the check that follows decides, so an
// existing directory passes and a failed creation throws.
void make_dirs(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir)) throw TemplateDataError(dir + ": directory cannot be created");
}

// A table written through its own work areas, so that the program's areas
// (and anything a test holds open there) stay untouched.
class TableWriter {
 public:
  // Selecting area 1 of this writer's own WorkAreas means every append and set below acts on the
  // table just created there.
  TableWriter(const std::string& host_path, const std::vector<store::FieldSpec>& fields) {
    areas_.select(1);
    areas_.create(host_path, fields);
  }
  ~TableWriter() { areas_.close_all(); }
  store::Area& area() { return areas_.current(); }
  // Appends a blank record; the set overloads write into the current record, so append must come
  // before each record's fields are set.
  void append() { areas_.current().append_blank(); }
  void set(std::string_view field, std::string_view text) { areas_.current().replace(field, text); }
  void set(std::string_view field, double value) { areas_.current().replace(field, value); }
  // Lets an unnamed temporary close its empty table at once, as write_templates and
  // write_usage_log do.
  void close() { areas_.close_all(); }

 private:
  store::WorkAreas areas_;
};

// Removes the files of `dir` whose names equal `name` regardless of case.
void remove_any_case(const std::string& dir, const std::string& name) {
  std::error_code ec;
  // With the error code, a missing or unreadable directory yields no entries; failed removals are
  // ignored as well.
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (cp437::iequals(e.path().filename().string(), name)) fs::remove(e.path(), ec);
  }
}

// ------------------------------------------------------------ species list

struct Species {
  std::string name;  // code page 437
  std::string code;
};

// Keeps the file's order; a blank line also throws, since it splits into a single part.
std::vector<Species> read_species(const std::string& data_dir) {
  const std::string path = host_join(data_dir, "species.txt");
  std::vector<Species> list;
  int n = 0;
  for (const std::string& line : read_lines(path)) {
    ++n;
    const auto parts = split(line, '\t');
    if (parts.size() != 2 || parts[0].empty() || parts[1].empty())
      throw TemplateDataError(path + ":" + std::to_string(n) + ": expected name<TAB>code");
    list.push_back({cp437::from_utf8(parts[0]), cp437::from_utf8(parts[1])});
  }
  return list;
}

std::string read_species_title(const std::string& data_dir) {
  const std::string path = host_join(data_dir, "species_title.txt");
  // Only the first line is used; any further lines are ignored.
  const auto lines = read_lines(path);
  // The first character is the in-use mark: it must be blank in a shipped
  // list, or the first opening would take the list for one left in use.
  if (lines.empty() || lines[0].empty() || lines[0][0] != ' ')
    throw TemplateDataError(path + ": the title must begin with a blank");
  return cp437::from_utf8(lines[0]);
}

// ------------------------------------------------------------ demo relevés

struct DemoLine {
  // The four fields of an S line after its "S" marker, kept as code page 437 text.
  std::string name, layer, cover, soc;
};
struct DemoReleve {
  // Index 0 holds "H", index 1 the relevé code, index 2 its title and 3..19 the header values
  // listed in demo_columns().
  std::vector<std::string> header;  // the H line's fields, code page 437
  std::vector<DemoLine> lines;
};

// Positions of the header values in an H line and the columns they fill.
const std::vector<std::pair<int, const char*>>& demo_columns() {
  // LAENGE and BREITE have no position here, so the demo relevés leave those columns blank; every
  // name here must be a C or N header item, or the lookup in write_demo throws.
  static const std::vector<std::pair<int, const char*>> cols = {
      {3, "DATUM"},       {4, "AUTOR"},      {5, "ORT"},        {6, "RASTER"},    {7, "HOEHE"},
      {8, "EXPOSITION"},  {9, "NEIGUNG"},    {10, "FLAECHE"},   {11, "DECK_GES"}, {12, "DECK_BAUM"},
      {13, "DECK_STR"},   {14, "DECK_KRAUT"}, {15, "DECK_MOOS"}, {16, "HOEHE_BAUM"},
      {17, "HOEHE_STR"},  {18, "HOEHE_KRAU"}, {19, "BEMERKUNG"}};
  return cols;
}

// Blank lines and lines starting with "#" are skipped; an S line attaches to the most recent H
// line, and one before any H line throws.
std::vector<DemoReleve> read_demo(const std::string& data_dir) {
  const std::string path = host_join(data_dir, "demo_releves.txt");
  std::vector<DemoReleve> releves;
  int n = 0;
  for (const std::string& raw : read_lines(path)) {
    ++n;
    if (raw.empty() || raw[0] == '#') continue;
    // The line is converted before it is split, so the field counts and later width checks count
    // code page 437 bytes.
    const auto parts = split(cp437::from_utf8(raw), '|');
    const std::string where = path + ":" + std::to_string(n);
    // parts[0] always exists because split returns at least one part.
    if (parts[0] == "H") {
      if (parts.size() != 20) throw TemplateDataError(where + ": a header line has 20 fields");
      releves.push_back({parts, {}});
    } else if (parts[0] == "S") {
      if (parts.size() != 5 || releves.empty()) throw TemplateDataError(where + ": bad species line");
      releves.back().lines.push_back({parts[1], parts[2], parts[3], parts[4]});
    } else {
      throw TemplateDataError(where + ": unknown line");
    }
  }
  return releves;
}

// ------------------------------------------------------------ table writers

void write_options(const std::string& path, const std::string& title) {
  // Fills one record; ZUSATZ1 is left blank.
  TableWriter t(path, options_fields());
  t.append();
  t.set("DATEITITEL", title);
  t.set("EXTARTLIST", kDefaultExtArtList);
  t.set("STRSKALA", kDefaultLayerScale);
  t.set("STRDISKRLI", kDefaultLayerCodes);
  t.set("DECKDISKRL", kDefaultCoverScale);
  t.set("DECKSOZ", static_cast<double>(kDefaultSociability));
  t.set("DECKVIT", static_cast<double>(kDefaultVitality));
}

void write_header_defs(const std::string& path) {
  TableWriter t(path, header_def_fields());
  // One record per header item in its order; KEDEINGABE is left blank, and caption rows (type X)
  // get the exclusion mark "x".
  for (const HeaderItem& item : default_header_items()) {
    t.append();
    t.set("FIELD_NAME", item.name);
    t.set("FIELD_TYPE", std::string(1, item.type));
    t.set("FIELD_LEN", static_cast<double>(item.len));
    t.set("FIELD_DEC", static_cast<double>(item.dec));
    t.set("K_BEZEICHN", right_aligned(cp(item.label), kLabelWidth));
    t.set("K_EXPCODE", item.expcode);
    t.set("KEDITPICT", item.picture);
    t.set("SELEKTIERT", item.type == 'X' ? "x" : " ");
  }
}

std::string dos_of(const std::string& host_dir) {
  // The host path is made absolute and normalized before it is mapped, so "dir/tmp" and
  // "dir/./tmp" get the same DOS name.
  return platform::dos_name_of(fs::absolute(host_dir).lexically_normal().string());
}

void check_path_width(const std::string& dos, const char* field) {
  // Compares byte length against the 128-character field, so an overlong path fails instead of
  // being cut.
  if (static_cast<int>(dos.size()) > kPathWidth)
    throw TemplateDataError(std::string(field) + ": path longer than " + std::to_string(kPathWidth) +
                            " characters: " + dos);
}

}  // namespace

// ------------------------------------------------------------ definitions

std::string template_name(char letter) { return std::string("o5") + letter + ".O5Y"; }

// Built once; the returned reference and pointers into it, such as those taken in write_demo, stay
// valid for the program's run.
const std::vector<HeaderItem>& default_header_items() {
  // UTF-8 texts; written in code page 437.  Labels fit kLabelWidth.
  static const std::vector<HeaderItem> items = {
      {"", 'X', 0, 0, "── Aufnahme ──", "", ""},
      {"DATUM", 'C', 10, 0, "Datum:", "DATUM", "9999.99.99"},
      {"AUTOR", 'C', 20, 0, "Bearbeiter:", "AUTOR", ""},
      {"", 'X', 0, 0, "── Lage ──", "", ""},
      {"ORT", 'C', 40, 0, "Ort:", "ORT", ""},
      {"RASTER", 'C', 8, 0, "Rasterfeld (MTB/Qu.):", "MTB", ""},
      {"LAENGE", 'N', 9, 5, "Geogr. Länge (Grad):", "LAENGE", ""},
      {"BREITE", 'N', 9, 5, "Geogr. Breite (Grad):", "BREITE", ""},
      {"HOEHE", 'N', 4, 0, "Höhe ü. NN (m):", "HOEHE", "9999"},
      {"", 'X', 0, 0, "── Standort ──", "", ""},
      {"EXPOSITION", 'C', 3, 0, "Exposition:", "EXPO", "!!!"},
      {"NEIGUNG", 'N', 2, 0, "Neigung (Grad):", "NEIGUNG", "99"},
      {"FLAECHE", 'N', 5, 0, "Aufnahmefläche (m²):", "FLAECHE", "99999"},
      {"", 'X', 0, 0, "── Deckung ──", "", ""},
      {"DECK_GES", 'N', 3, 0, "Gesamtdeckung (%):", "DECKGES", "999"},
      {"DECK_BAUM", 'N', 3, 0, "Baumschicht (%):", "DECKBS", "999"},
      {"DECK_STR", 'N', 3, 0, "Strauchschicht (%):", "DECKSS", "999"},
      {"DECK_KRAUT", 'N', 3, 0, "Krautschicht (%):", "DECKKS", "999"},
      {"DECK_MOOS", 'N', 3, 0, "Moosschicht (%):", "DECKMS", "999"},
      {"", 'X', 0, 0, "── Schichthöhen ──", "", ""},
      {"HOEHE_BAUM", 'N', 4, 1, "Baumschicht (m):", "HOEHEBS", "99.9"},
      {"HOEHE_STR", 'N', 4, 1, "Strauchschicht (m):", "HOEHESS", "99.9"},
      {"HOEHE_KRAU", 'N', 3, 0, "Krautschicht (cm):", "HOEHEKS", "999"},
      {"", 'X', 0, 0, "── Bemerkungen ──", "", ""},
      {"BEMERKUNG", 'C', 40, 0, "Bemerkungen:", "BEMERK", ""},
  };
  return items;
}

std::vector<store::FieldSpec> ini_fields() {
  return {{"OVXPFADSYS", 'C', kPathWidth, 0},
          {"OVXPFADWRK", 'C', kPathWidth, 0},
          {"OVXPFADDAT", 'C', kPathWidth, 0},
          {"OVXPFADART", 'C', kPathWidth, 0}};
}

std::vector<store::FieldSpec> options_fields() {
  return {{"DATEITITEL", 'C', 50, 0}, {"EXTARTLIST", 'C', 80, 0}, {"STRSKALA", 'C', 10, 0},
          {"STRDISKRLI", 'C', 10, 0}, {"DECKDISKRL", 'C', 71, 0}, {"DECKSOZ", 'N', 1, 0},
          {"DECKVIT", 'N', 1, 0},     {"ZUSATZ1", 'C', 10, 0}};
}

std::vector<store::FieldSpec> header_def_fields() {
  return {{"FIELD_NAME", 'C', 10, 0},
          {"FIELD_TYPE", 'C', 1, 0},
          {"FIELD_LEN", 'N', 3, 0},
          {"FIELD_DEC", 'N', 3, 0},
          {"K_BEZEICHN", 'C', kLabelWidth, 0},
          {"KEDEINGABE", 'C', kEditBufferWidth, 0},
          {"K_EXPCODE", 'C', 8, 0},
          {"KEDITPICT", 'C', 40, 0},
          {"SELEKTIERT", 'C', 1, 0}};
}

std::vector<store::FieldSpec> releve_fields() {
  // LANGTITEL is 9 + 52 = 61 wide; caption rows are skipped, and each C or N item adds a C column
  // of its own length, e.g. HOEHE (N 4) becomes HOEHE C 4.
  std::vector<store::FieldSpec> f = {{"SELEKTIERT", 'C', 1, 0}, {"ORIG_AUFNR", 'C', 8, 0},
                                     {"LANGTITEL", 'C', 9 + kTitleWidth, 0}, {"DATENZAHL", 'N', 4, 0},
                                     {"ARTENZAHL", 'N', 4, 0}, {"TEMPORD", 'N', 6, 0},
                                     {"SORTORD", 'N', 6, 0}};
  // Header values are text, numeric items included (right-aligned numbers).
  for (const HeaderItem& item : default_header_items())
    if (item.type == 'C' || item.type == 'N') f.push_back({item.name, 'C', item.len, 0});
  return f;
}

std::vector<store::FieldSpec> releve_data_fields() {
  return {{"AUFNCODE", 'C', 8, 0}, {"ALFDNR", 'N', 4, 0}, {"ARTNAME", 'C', 50, 0},
          {"SPCODE1", 'C', 8, 0},  {"STR", 'C', 1, 0},    {"DECK", 'C', 4, 0},
          {"DECK_SOZ", 'C', 2, 0}, {"DECK_VIT", 'C', 1, 0}};
}

std::vector<store::FieldSpec> internal_species_fields() {
  // STET is filled in write_demo with the number of data lines of each species name.
  return {{"ARTNAME", 'C', 50, 0}, {"SPCODE1", 'C', 8, 0}, {"STET", 'N', 6, 0}};
}

std::vector<store::FieldSpec> species_list_fields() {
  return {{"ARTNAME", 'C', 50, 0}, {"SPCODE1", 'C', 8, 0}};
}

std::vector<store::FieldSpec> log_fields() {
  return {{"USERID", 'C', 20, 0}, {"DATUM", 'C', 19, 0}, {"STATID", 'N', 4, 0}, {"LIZ", 'C', 80, 0}};
}

// ------------------------------------------------------------ writers

void write_ini(const std::string& dir, const std::string& work_dir) {
  // The directories are created before dos_of so the absolute paths name existing directories, and
  // both widths are checked before the table is created, so a failing path leaves no new INI.
  make_dirs(dir);
  make_dirs(work_dir);
  const std::string sys = dos_of(dir);
  const std::string work = dos_of(work_dir);
  check_path_width(sys, "OVXPFADSYS");
  check_path_width(work, "OVXPFADWRK");
  TableWriter t(host_join(dir, kIniName), ini_fields());
  t.append();
  t.set("OVXPFADSYS", sys);
  t.set("OVXPFADWRK", work);
  // OVXPFADDAT is never set, so the data path stays blank.
  t.set("OVXPFADART", sys);
}

// Only the options and header-definition templates get records; the H, D and A templates are
// created and closed empty.
void write_templates(const std::string& dir) {
  make_dirs(dir);
  write_options(host_join(dir, template_name('O')), "");
  write_header_defs(host_join(dir, template_name('K')));
  TableWriter(host_join(dir, template_name('H')), releve_fields()).close();
  TableWriter(host_join(dir, template_name('D')), releve_data_fields()).close();
  TableWriter(host_join(dir, template_name('A')), internal_species_fields()).close();
}

int write_species_list(const std::string& dir, const std::string& data_dir) {
  make_dirs(dir);
  // Both data files are read and checked before the index files are removed or the list is
  // written, so bad data throws before these files change.
  const std::string title = read_species_title(data_dir);
  const std::vector<Species> list = read_species(data_dir);
  // Index files of an earlier list would be taken as valid by the opening
  // (it rebuilds only missing ones or after a run left the list in use).
  remove_any_case(dir, "ORVEX5.IX1");
  remove_any_case(dir, "ORVEX5.IX2");
  TableWriter t(host_join(dir, kSpeciesListName), species_list_fields());
  // Record 1 is the title record, with SPCODE1 blank; the returned count leaves it out.
  t.append();
  t.set("ARTNAME", title);
  for (const Species& s : list) {
    t.append();
    t.set("ARTNAME", s.name);
    t.set("SPCODE1", s.code);
  }
  return static_cast<int>(list.size());
}

void write_usage_log(const std::string& net_dir) {
  const std::string log_dir = host_join(net_dir, kLogDirName);
  make_dirs(log_dir);
  std::error_code ec;
  // The name match ignores case; if the log directory cannot be listed, no entry is found and an
  // empty log is created.
  for (const auto& e : fs::directory_iterator(log_dir, ec))
    if (cp437::iequals(e.path().filename().string(), kLogName)) return;
  TableWriter(host_join(log_dir, kLogName), log_fields()).close();
}

void write_program_files(const std::string& dir, const std::string& data_dir) {
  // write_ini runs first and creates both `dir` and `dir`/tmp, which the later writers rely on.
  write_ini(dir, host_join(dir, "tmp"));
  write_templates(dir);
  write_species_list(dir, data_dir);
  write_usage_log(dir);
  // The indicator-value function's templates and its example table (also
  // the fallback of its default table).
  indicator::write_indicator_templates(dir);
  indicator::write_example_table(dir, data_dir);
}

int write_demo(const std::string& dir, const std::string& data_dir) {
  const std::vector<DemoReleve> releves = read_demo(data_dir);
  std::map<std::string, std::string> codes;  // name -> species code
  // Maps each name to its code; if a name occurs twice in species.txt, the later code wins.
  for (const Species& s : read_species(data_dir)) codes[s.name] = s.code;

  write_ini(dir, host_join(dir, "tmp"));
  indicator::write_example_table(dir, data_dir);
  const std::string base = host_join(dir, "DEMO.");
  write_options(base + "O5O", cp("Demo: Buchenwälder, Kalk-Trockenrasen, Nasswiesen"));
  write_header_defs(base + "O5K");

  // Relevé data first: the relevé records need the line and name counts.
  std::map<std::string, int> stet;  // name -> lines, over the whole file set
  std::vector<std::pair<int, int>> counts;
  {
    TableWriter d(base + "O5D", releve_data_fields());
    for (const DemoReleve& r : releves) {
      const std::string& code = r.header[1];
      std::vector<DemoLine> lines = r.lines;
      // Saved lines are numbered in the order of the work table: the padded
      // name, then the layer letter.
      auto key = [](const DemoLine& l) {
        std::string k = l.name;
        k.resize(50, ' ');
        return k + l.layer;
      };
      // stable_sort keeps the file's order of lines whose keys are equal.
      std::stable_sort(lines.begin(), lines.end(),
                       [&](const DemoLine& a, const DemoLine& b) { return key(a) < key(b); });
      std::set<std::string> names;
      int no = 0;
      for (const DemoLine& l : lines) {
        // Every name must be in species.txt and every layer must be one letter A..J; this also
        // guarantees the later codes.at lookup succeeds.
        const auto c = codes.find(l.name);
        if (c == codes.end()) throw TemplateDataError("demo relevé " + code + ": unknown species " + l.name);
        if (l.layer.size() != 1 || l.layer[0] < 'A' || l.layer[0] > 'J')
          throw TemplateDataError("demo relevé " + code + ": bad layer " + l.layer);
        d.append();
        d.set("AUFNCODE", code);
        // Line numbers run from 1 and restart for each relevé.
        d.set("ALFDNR", static_cast<double>(++no));
        d.set("ARTNAME", l.name);
        d.set("SPCODE1", c->second);
        d.set("STR", l.layer);
        d.set("DECK", l.cover);
        d.set("DECK_SOZ", l.soc);
        // Names are counted case-insensitively, so a species in two layers counts once: five lines
        // with one species in two layers give DATENZAHL 5 and ARTENZAHL 4.
        names.insert(cp437::upper(l.name));
        ++stet[l.name];
      }
      // counts[i] belongs to releves[i]; the relevé table below reads it by that same index.
      counts.emplace_back(no, static_cast<int>(names.size()));
    }
  }
  {
    // Opened after the data table's scope has closed it.
    TableWriter h(base + "O5H", releve_fields());
    std::map<std::string, const HeaderItem*> items;
    for (const HeaderItem& item : default_header_items())
      if (item.type == 'C' || item.type == 'N') items[item.name] = &item;
    for (std::size_t i = 0; i < releves.size(); ++i) {
      const DemoReleve& r = releves[i];
      h.append();
      h.set("ORIG_AUFNR", r.header[1]);
      h.set("LANGTITEL", r.header[1] + " " + r.header[2]);
      h.set("DATENZAHL", static_cast<double>(counts[i].first));
      h.set("ARTENZAHL", static_cast<double>(counts[i].second));
      for (const auto& [pos, column] : demo_columns()) {
        const std::string& value = r.header[static_cast<std::size_t>(pos)];
        // An empty header value leaves its column blank.
        if (value.empty()) continue;
        const HeaderItem& item = *items.at(column);
        if (item.type == 'N') {
          // Numeric values are parsed and reformatted to the item's width and decimals (e.g.
          // HOEHE_BAUM: 4 wide, 1 decimal); an empty result means the number does not fit and
          // throws.
          const auto text = store::format_number(store::parse_number(value), item.len, item.dec);
          if (!text) throw TemplateDataError("demo relevé " + r.header[1] + ": " + column + " too wide");
          h.set(column, *text);
        } else {
          // Text values are checked against the item's length in code page 437 bytes.
          if (static_cast<int>(value.size()) > item.len)
            throw TemplateDataError("demo relevé " + r.header[1] + ": " + column + " too long");
          h.set(column, value);
        }
      }
    }
  }
  {
    TableWriter a(base + "O5A", internal_species_fields());
    // One record per distinct exact name, with STET holding its line count over all relevés.
    for (const auto& [name, n] : stet) {
      a.append();
      a.set("ARTNAME", name);
      a.set("SPCODE1", codes.at(name));
      a.set("STET", static_cast<double>(n));
    }
  }
  return static_cast<int>(releves.size());
}

}  // namespace orvex::fileset
