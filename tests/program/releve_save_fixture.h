#pragma once
// A small file set for the tests of saving a relevé: relevés with their
// stored lines and free lines, opened as the file-set dialogue leaves it,
// a work table filled as species entry leaves it, and the stored state read
// back record by record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fileset/fileset.h"
#include "fileset/tables.h"
#include "templates/templates.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "store/dbf_table.h"
#include "store/work_areas.h"
#include "support/outside_programs.h"
#include "support/program_fixture.h"
#include "support/text.h"

namespace orvex::testsupport {

// A stored line; `layer` is the internal letter.
struct StoredLine {
  std::string code;
  int number = 0;
  std::string name;
  std::string layer;
  std::string cover;
  bool operator==(const StoredLine&) const = default;
};

// A work-table line; `layer` is the user's code.
struct WorkLine {
  std::string name;
  std::string layer;
  std::string cover;
  std::string soz = "";
  std::string vit = "";
  bool deleted = false;
};

// One record of the relevé-data table.
struct DataRecord {
  uint32_t recno = 0;
  bool deleted = false;
  StoredLine line;
};

class SaveFixture : public ProgramFixture {
 protected:
  static constexpr const char* kSet = "SAVE";

  std::string table_path(char letter) const {
    return in_work(std::string(kSet) + ".O5" + std::string(1, letter));
  }

  // The set: relevés (codes, each with as many stored lines as `lines`
  // gives it), then the lines in this order; a line with code "########"
  // is a free line.  Layers: user codes A, B, K for the letters A, B, F.
  void make_set(const std::vector<std::string>& releves, const std::vector<StoredLine>& lines) {
    make_file_set(kSet);
    store::WorkAreas w;
    w.select(1);
    ASSERT_TRUE(w.use(table_path('O')));
    w.current().go_top();
    w.current().replace("STRSKALA", "ABF");
    w.current().replace("STRDISKRLI", "ABK");
    ASSERT_TRUE(w.use(table_path('H')));
    for (const std::string& code : releves) {
      int count = 0;
      for (const StoredLine& l : lines) count += cp437::upper(l.code) == cp437::upper(code);
      w.current().append_blank();
      w.current().replace("ORIG_AUFNR", code);
      w.current().replace("LANGTITEL", fileset::make_langtitel(code, "Titel " + code));
      w.current().replace("DATENZAHL", static_cast<double>(count));
      w.current().replace("ARTENZAHL", static_cast<double>(count));
    }
    ASSERT_TRUE(w.use(table_path('D')));
    for (const StoredLine& l : lines) {
      w.current().append_blank();
      w.current().replace("AUFNCODE", l.code);
      w.current().replace("ALFDNR", static_cast<double>(l.number));
      w.current().replace("ARTNAME", l.name);
      w.current().replace("STR", l.layer);
      w.current().replace("DECK", l.cover);
    }
    w.close_all();
  }

  // Start-up state, then the set opened as the dialogue does it.
  void open_set() {
    reset_state();
    frame::S5INI();
    std::filesystem::create_directories(temp_dir());
    frame::settings().O5TEMPDIR = dos(temp_dir());
    ScriptDriver driver("");
    std::string opened;
    ASSERT_TRUE(driver.run([&] { opened = fileset::DATEILADEN(std::string(kSet) + ".O5O"); }));
    ASSERT_EQ(opened, std::string(kSet) + ".O5O");
  }

  // The work table as species entry leaves it: emptied, the lines in the
  // order entered, deleted ones marked, the ordering switched off.
  static void fill_work(const std::vector<WorkLine>& lines) {
    fileset::LADENO5W();
    store::Area& work = frame::db().area(fileset::kAreaWork);
    work.set_order(0);
    for (const WorkLine& l : lines) {
      work.append_blank();
      work.replace("ARTNAME", l.name);
      work.replace("STR", l.layer);
      work.replace("DECK", l.cover);
      work.replace("DECK_SOZ", l.soz);
      work.replace("DECK_VIT", l.vit);
      work.replace("SPCODE1", cp437::upper(l.name.substr(0, 4)) + "____");
      work.replace("AAZEILE", fileset::AAZEILE(l.layer, l.cover, l.soz, l.vit, l.name, ""));
      if (l.deleted) work.delete_record();
    }
  }

  // The relevé table's row of `code`, positioned (as the relevé menu does).
  static bool go_to_releve(const std::string& code) {
    store::Area& h = frame::db().area(fileset::kAreaReleve);
    for (h.go_top(); !h.eof(); h.skip())
      if (cp437::upper(h.get("ORIG_AUFNR")) == cp437::upper(code)) return true;
    return false;
  }

  // Every record of the open relevé-data table in record order.
  static std::vector<DataRecord> data_records() {
    std::vector<DataRecord> out;
    store::Area& d = frame::db().area(fileset::kAreaData);
    const store::RecordLayout& l = d.layout();
    auto field = [&](const char* rec, const char* name) {
      const store::Field& f = l.fields[static_cast<std::size_t>(l.find(name))];
      return std::string(rec + f.offset, static_cast<std::size_t>(f.width));
    };
    d.table().scan(1, [&](uint32_t recno, const char* rec) {
      DataRecord r;
      r.recno = recno;
      r.deleted = rec[0] == '*';
      r.line.code = field(rec, "AUFNCODE");
      r.line.number = std::atoi(field(rec, "ALFDNR").c_str());
      r.line.name = rtrim(field(rec, "ARTNAME"));
      r.line.layer = rtrim(field(rec, "STR"));
      r.line.cover = rtrim(field(rec, "DECK"));
      out.push_back(r);
      return true;
    });
    return out;
  }

  // The visible lines of relevé `code` (any case) by line number.
  static std::vector<StoredLine> lines_of(const std::vector<DataRecord>& records,
                                          const std::string& code) {
    std::vector<StoredLine> out;
    for (const DataRecord& r : records)
      if (!r.deleted && cp437::upper(r.line.code) == cp437::upper(code)) out.push_back(r.line);
    std::stable_sort(out.begin(), out.end(),
                     [](const StoredLine& a, const StoredLine& b) { return a.number < b.number; });
    return out;
  }

  // DATENZAHL and ARTENZAHL of relevé `code`.
  static std::pair<int, int> counts_of(const std::string& code) {
    store::Area& h = frame::db().area(fileset::kAreaReleve);
    for (h.go_top(); !h.eof(); h.skip())
      if (cp437::upper(h.get("ORIG_AUFNR")) == cp437::upper(code))
        return {static_cast<int>(h.get_number("DATENZAHL")),
                static_cast<int>(h.get_number("ARTENZAHL"))};
    return {-1, -1};
  }

  // What the outside dBase reader finds wrong with the set's data and relevé
  // tables: empty when it reads both (a missing reader is a complaint too).
  std::string outside_reader_problems() const { return dbfread_problems({table_path('D'), table_path('H')}); }
};

}  // namespace orvex::testsupport
