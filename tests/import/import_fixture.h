#pragma once
// A file set to import into (SAVE, from the save tests' fixture), sources
// beside it (another file set, predecessor tables, matrices written by this
// program's engine, by python3-dbf and by a sloppy writer), the import
// procedures run under key scripts, and the set's tables read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fileset/tables.h"
#include "templates/templates.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "import/import.h"
#include "platform/cp437.h"
#include "program/releve_save_fixture.h"
#include "store/dbf_table.h"
#include "store/work_areas.h"
#include "support/files.h"

namespace orvex::testsupport {

// A relevé of a source set or as read back.
struct ReleveRow {
  std::string code;
  std::string title;  // LANGTITEL without trailing blanks
  std::string mark;   // SELEKTIERT
  int lines = 0;      // DATENZAHL
  bool operator==(const ReleveRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const ReleveRow& r) {
  return o << "{" << r.code << "|" << r.title << "|" << r.mark << "|" << r.lines << "}";
}
inline std::ostream& operator<<(std::ostream& o, const StoredLine& l) {
  return o << "{" << l.code << " " << l.number << " " << l.name << " " << l.layer << " " << l.cover
           << "}";
}

// A table's field values, one vector per record (numbers as text).
using TableRows = std::vector<std::vector<std::string>>;

class ImportFixture : public SaveFixture {
 protected:
  // SAVE with PROJA001 (two lines), PROJB002 (one) and a free line; opened.
  void make_target(const std::vector<std::string>& more_codes = {}) {
    std::vector<std::string> codes = {"PROJA001", "PROJB002"};
    codes.insert(codes.end(), more_codes.begin(), more_codes.end());
    make_set(codes, {{"PROJA001", 1, "Acer campestre", "B", "1"},
                                        {"########", 0, "Alt", "F", "1"},
                                        {"PROJA001", 2, "Poa annua", "F", "+"},
                                        {"PROJB002", 1, "Carex flacca", "F", "2a"}});
    open_set();
    frame::DECKSTR();  // the layer descriptions, as the start fills them
  }

  // Another file set of this program in the start directory.
  struct OtherSet {
    std::string name;
    std::vector<ReleveRow> releves;  // lines counts are written as given
    std::vector<StoredLine> lines;
    std::vector<std::string> internal;  // names of its internal species list
    std::string layers = "ABK";         // STRDISKRLI (letters ABF)
    std::string cover;                  // empty: the template's scale
    int ort_width = 40;                 // FIELD_LEN of the header item ORT
  };
  void make_other_set(const OtherSet& s) {
    copy_templates(s.name);
    store::WorkAreas w;
    w.select(1);
    ASSERT_TRUE(w.use(in_work(s.name + ".O5O")));
    w.current().go_top();
    w.current().replace("STRSKALA", "ABF");
    w.current().replace("STRDISKRLI", s.layers);
    if (!s.cover.empty()) w.current().replace("DECKDISKRL", s.cover);
    ASSERT_TRUE(w.use(in_work(s.name + ".O5K")));
    for (w.current().go_top(); !w.current().eof(); w.current().skip())
      if (rtrim(w.current().get("FIELD_NAME")) == "ORT")
        w.current().replace("FIELD_LEN", static_cast<double>(s.ort_width));
    ASSERT_TRUE(w.use(in_work(s.name + ".O5H")));
    for (const ReleveRow& r : s.releves) {
      w.current().append_blank();
      w.current().replace("ORIG_AUFNR", r.code);
      w.current().replace("LANGTITEL", r.title);
      w.current().replace("SELEKTIERT", r.mark);
      w.current().replace("DATENZAHL", static_cast<double>(r.lines));
      w.current().replace("ORT", "Ort von " + r.code);
    }
    ASSERT_TRUE(w.use(in_work(s.name + ".O5D")));
    for (const StoredLine& l : s.lines) {
      w.current().append_blank();
      w.current().replace("AUFNCODE", l.code);
      w.current().replace("ALFDNR", static_cast<double>(l.number));
      w.current().replace("ARTNAME", l.name);
      w.current().replace("STR", l.layer);
      w.current().replace("DECK", l.cover);
    }
    ASSERT_TRUE(w.use(in_work(s.name + ".O5A")));
    for (const std::string& n : s.internal) {
      w.current().append_blank();
      w.current().replace("ARTNAME", n);
      w.current().replace("STET", 1.0);
    }
    w.close_all();
  }

  // ---------------------------------------------------------- source tables

  enum class Writer { kEngine, kPythonDbf, kSloppy };
  static const char* writer_name(Writer w) {
    return w == Writer::kEngine ? "engine" : w == Writer::kPythonDbf ? "python3-dbf" : "sloppy";
  }

  // A dBase III table at a host path: fields and rows of text values.
  // kPythonDbf writes it with python3-dbf; kSloppy writes lower-case field
  // names and no end byte 26, as some programs do.
  static void write_table(Writer writer, const std::string& path,
                          const std::vector<store::FieldSpec>& fields, const TableRows& rows) {
    if (writer == Writer::kEngine) {
      auto t = store::DbfTable::create(path, fields);
      for (const auto& r : rows) t->append_record(record_of(fields, r).c_str());
      t->commit();
      return;
    }
    if (writer == Writer::kPythonDbf) {
      std::ostringstream py;
      py << "import dbf\n";
      std::string layout;  // "NAME C(50); WERT N(5,1)"
      for (const auto& f : fields) {
        layout += (layout.empty() ? "" : "; ") + f.name + " " + f.type + "(" + std::to_string(f.width) +
                (f.type == 'N' ? "," + std::to_string(f.decimals) : "") + ")";
      }
      py << "t=dbf.Table(r'" << path << "', '" << layout
         << "', dbf_type='db3', codepage='cp437')\nt.open(dbf.READ_WRITE)\n";
      for (const auto& r : rows) {
        py << "t.append((";
        for (std::size_t i = 0; i < fields.size(); ++i) {
          const std::string v = i < r.size() ? r[i] : "";
          if (fields[i].type == 'N')
            py << (v.empty() ? "None" : v) << ",";
          else
            py << "'" << v << "',";
        }
        py << "))\n";
      }
      py << "t.close()\n";
      const CommandResult r = run_python(py.str());
      ASSERT_EQ(r.exit_code, 0) << r.output << py.str();
      return;
    }
    // The sloppy writer.
    std::string header(32, '\0');
    int record_length = 1;
    for (const auto& f : fields) record_length += f.width;
    const uint16_t hl = static_cast<uint16_t>(32 + 32 * fields.size() + 1);
    header[0] = 3;
    const uint32_t count = static_cast<uint32_t>(rows.size());
    std::memcpy(&header[4], &count, 4);
    std::memcpy(&header[8], &hl, 2);
    const uint16_t rl = static_cast<uint16_t>(record_length);
    std::memcpy(&header[10], &rl, 2);
    for (const auto& f : fields) {
      std::string d(32, '\0');
      const std::string lower = cp437::lower(f.name);
      std::memcpy(&d[0], lower.data(), lower.size());
      d[11] = f.type;
      d[16] = static_cast<char>(f.width);
      d[17] = static_cast<char>(f.decimals);
      header += d;
    }
    header += '\r';
    for (const auto& r : rows) header += record_of(fields, r);
    std::ofstream(path, std::ios::binary) << header;
  }

  static std::string record_of(const std::vector<store::FieldSpec>& fields,
                               const std::vector<std::string>& values) {
    std::string rec = " ";
    for (std::size_t i = 0; i < fields.size(); ++i) {
      std::string v = i < values.size() ? values[i] : "";
      v.resize(std::min<std::size_t>(v.size(), static_cast<std::size_t>(fields[i].width)));
      if (fields[i].type == 'N')
        rec += std::string(static_cast<std::size_t>(fields[i].width) - v.size(), ' ') + v;
      else
        rec += v + std::string(static_cast<std::size_t>(fields[i].width) - v.size(), ' ');
    }
    return rec;
  }

  static std::vector<store::FieldSpec> predecessor_fields() {
    return {{"BRBL", 'C', 4, 0}, {"STR", 'C', 1, 0}, {"GATTUNG", 'C', 16, 0},
            {"ART", 'C', 16, 0}, {"AUFN", 'N', 4, 0}};
  }
  // Predecessor rows: number, genus, epithet, layer, cover.
  static TableRows predecessor_rows(const std::vector<std::vector<std::string>>& lines) {
    TableRows out;
    for (const auto& l : lines) out.push_back({l[4], l[3], l[1], l[2], l[0]});
    return out;
  }

  // ---------------------------------------------------------- running

  // Runs fn under the key script; true when fn returned.
  bool run_keys(std::string_view keys, const std::function<void()>& fn) {
    driver_.reset();  // the old driver hands the front end back first
    driver_ = std::make_unique<ScriptDriver>(keys);
    return driver_->run(fn);
  }
  // A screen recorded with {Dump:name}, "" when there is none.
  std::string dump(const std::string& name) const {
    auto it = driver_->dumps().find(name);
    return it == driver_->dumps().end() ? std::string() : it->second;
  }
  static bool shows(const std::string& screen, const std::string& text) {
    return screen.find(text) != std::string::npos;
  }

  // ---------------------------------------------------------- reading back

  // The bytes of the set's five tables.
  std::map<char, std::string> snapshot() const {
    frame::db().commit_all();
    std::map<char, std::string> out;
    for (char letter : std::string("OKHDA")) {
      out[letter] = read_file(table_path(letter));
    }
    return out;
  }

  static std::vector<ReleveRow> releve_rows() {
    std::vector<ReleveRow> out;
    store::Area& h = frame::db().area(fileset::kAreaReleve);
    for (h.go_top(); !h.eof(); h.skip())
      out.push_back({rtrim(h.get("ORIG_AUFNR")), rtrim(h.get("LANGTITEL")),
                     rtrim(h.get("SELEKTIERT")), static_cast<int>(h.get_number("DATENZAHL"))});
    return out;
  }

  // Visible lines in record order (codes without trailing blanks).
  static std::vector<StoredLine> visible_lines() {
    std::vector<StoredLine> out;
    for (const DataRecord& r : data_records()) {
      if (r.deleted) continue;
      out.push_back(r.line);
      out.back().code = rtrim(out.back().code);
    }
    return out;
  }

  // Names of the internal species list with their counts (visible, by name).
  static std::map<std::string, int> internal_list() {
    std::map<std::string, int> out;
    store::Area& a = frame::db().area(fileset::kAreaInternal);
    for (a.go_top(); !a.eof(); a.skip())
      out[rtrim(a.get("ARTNAME"))] += static_cast<int>(a.get_number("STET"));
    return out;
  }
  static int internal_entries() {
    int n = 0;
    store::Area& a = frame::db().area(fileset::kAreaInternal);
    for (a.go_top(); !a.eof(); a.skip()) ++n;
    return n;
  }

  std::unique_ptr<ScriptDriver> driver_;
};

}  // namespace orvex::testsupport
