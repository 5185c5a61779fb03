// Saving a relevé: the stored order and numbering, the counts in the relevé
// table, lines overwritten in place, free lines made and reused before
// anything is appended, and a save that did not finish undone at the next
// opening.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fileset/tables.h"
#include "frame/frame.h"
#include "platform/file_seam.h"
#include "platform/file_seam_faults.h"
#include "releve/species_entry.h"
#include "releve_save_fixture.h"
#include "store/errors.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using frame::db;
using testsupport::DataRecord;
using testsupport::StoredLine;
using testsupport::WorkLine;

class ReleveSaveTest : public testsupport::SaveFixture {
 protected:
  std::string journal() const { return in_work(std::string(kSet) + ".O5J"); }

  void save(const std::string& code, const std::vector<WorkLine>& lines) {
    fill_work(lines);
    ASSERT_TRUE(go_to_releve(code));
    releve::save_releve(code);
  }

  static std::vector<StoredLine> numbered(const std::string& code,
                                          const std::vector<std::vector<std::string>>& rows) {
    std::vector<StoredLine> out;
    for (const auto& r : rows)
      out.push_back({code, static_cast<int>(out.size()) + 1, r[0], r[1], r[2]});
    return out;
  }
};

TEST_F(ReleveSaveTest, LinesAreStoredByNameAndLayerNumberedAndCounted) {
  make_set({"PROJA001", "PROJA002"}, {{"PROJA002", 1, "Fagus sylvatica", "A", "3"}});
  open_set();
  save("PROJA001", {{"Salix alba", "B", "2a", "2", "1"},
                    {"Abies alba", "A", "3"},
                    {"Quercus robur", "K", "1", "", "", true},  // deleted during entry
                    {"Abies alba", "B", "+"}});

  const std::vector<DataRecord> records = data_records();
  EXPECT_EQ(lines_of(records, "PROJA001"), numbered("PROJA001", {{"Abies alba", "A", "3"},
                                                                 {"Abies alba", "B", "+"},
                                                                 {"Salix alba", "B", "2a"}}));
  EXPECT_EQ(counts_of("PROJA001"), std::make_pair(3, 2));
  EXPECT_EQ(lines_of(records, "PROJA002"),
            numbered("PROJA002", {{"Fagus sylvatica", "A", "3"}}));
  EXPECT_EQ(records.size(), 4u);

  // Code, sociability and vitality go with the line; the work table's
  // ordering is on again.
  store::Area& d = db().area(fileset::kAreaData);
  ASSERT_TRUE(d.seek(fileset::releve_line_key("PROJA001", 3)));
  EXPECT_EQ(d.get("SPCODE1"), "SALI____");
  EXPECT_EQ(d.get("DECK_SOZ"), "2 ");
  EXPECT_EQ(d.get("DECK_VIT"), "1");
  EXPECT_EQ(db().area(fileset::kAreaWork).order(), 1);

  // The layer is stored as the internal letter: user code K is layer F.
  save("PROJA002", {{"Fagus sylvatica", "K", "3"}});
  EXPECT_EQ(lines_of(data_records(), "PROJA002"),
            numbered("PROJA002", {{"Fagus sylvatica", "F", "3"}}));

  EXPECT_FALSE(exists(journal()));
  db().close_all();
  EXPECT_EQ(outside_reader_problems(), "");
}

// Lines are overwritten in place; a relevé that shrinks frees its surplus
// lines, the next save of another relevé takes them, and only then are
// records appended.
TEST_F(ReleveSaveTest, ShrinkingFreesLinesThatTheNextSaveReusesBeforeAppending) {
  make_set({"PROJA001", "projb002"},
           {{"PROJA001", 1, "Acer campestre", "B", "1"},
            {"PROJA001", 2, "Betula pendula", "A", "2"},
            {"projb002", 1, "Carex flacca", "F", "+"},
            {"PROJA001", 3, "Cornus sanguinea", "B", "1"},
            {"PROJA001", 4, "Fagus sylvatica", "A", "4"},
            {"projb002", 2, "Daucus carota", "F", "1"},
            {"PROJA001", 5, "Hedera helix", "F", "2"}});
  open_set();

  save("PROJA001", {{"Fraxinus excelsior", "A", "2"}, {"Acer campestre", "B", "1"}});
  std::vector<DataRecord> r = data_records();
  ASSERT_EQ(r.size(), 7u);
  // The relevé's first lines in key order keep their records.
  EXPECT_EQ(r[0].line, (StoredLine{"PROJA001", 1, "Acer campestre", "B", "1"}));
  EXPECT_EQ(r[1].line, (StoredLine{"PROJA001", 2, "Fraxinus excelsior", "A", "2"}));
  for (int i : {3, 4, 6}) {
    EXPECT_EQ(r[static_cast<std::size_t>(i)].line.code, fileset::kFreeLineCode) << i;
    EXPECT_EQ(r[static_cast<std::size_t>(i)].line.number, 0) << i;
  }
  EXPECT_EQ(counts_of("PROJA001"), std::make_pair(2, 2));

  // Two old lines and the three free ones: nothing appended.  The old
  // lines keep their code as stored; the free ones take the number the
  // relevé is saved under.
  save("PROJB002", {{"Carex flacca", "K", "+"},
                    {"Daucus carota", "K", "1"},
                    {"Festuca ovina", "K", "2a"},
                    {"Galium verum", "K", "1"},
                    {"Lotus corniculatus", "K", "+"}});
  r = data_records();
  ASSERT_EQ(r.size(), 7u);
  for (const DataRecord& x : r) EXPECT_NE(x.line.code, fileset::kFreeLineCode) << x.recno;
  EXPECT_EQ(r[2].line, (StoredLine{"projb002", 1, "Carex flacca", "F", "+"}));
  EXPECT_EQ(r[5].line, (StoredLine{"projb002", 2, "Daucus carota", "F", "1"}));
  EXPECT_EQ(r[3].line, (StoredLine{"PROJB002", 3, "Festuca ovina", "F", "2a"}));
  EXPECT_EQ(lines_of(r, "PROJB002").size(), 5u);
  EXPECT_EQ(counts_of("projb002"), std::make_pair(5, 5));

  // No free line left: the sixth line is appended.
  save("projb002", {{"Carex flacca", "K", "+"},
                    {"Daucus carota", "K", "1"},
                    {"Festuca ovina", "K", "2a"},
                    {"Galium verum", "K", "1"},
                    {"Lotus corniculatus", "K", "+"},
                    {"Plantago media", "K", "r"}});
  r = data_records();
  ASSERT_EQ(r.size(), 8u);
  EXPECT_EQ(r[7].line, (StoredLine{"projb002", 6, "Plantago media", "F", "r"}));
  EXPECT_EQ(lines_of(r, "PROJA001"),
            numbered("PROJA001", {{"Acer campestre", "B", "1"}, {"Fraxinus excelsior", "A", "2"}}));

  // An empty relevé frees all its lines.
  save("PROJA001", {});
  EXPECT_TRUE(lines_of(data_records(), "PROJA001").empty());
  EXPECT_EQ(counts_of("PROJA001"), std::make_pair(0, 0));
  db().close_all();
  EXPECT_EQ(outside_reader_problems(), "");
}

// A save whose writes fail part-way (the disk full after the journal) is
// undone by the next opening: every record as before, appended ones gone.
TEST_F(ReleveSaveTest, InterruptedSaveIsUndoneWhenTheSetIsOpened) {
  make_set({"PROJA001", "PROJA002"},
           {{"PROJA001", 1, "Acer campestre", "B", "1"},
            {"########", 0, "Alt", "F", "1"},
            {"PROJA002", 1, "Betula pendula", "A", "2"},
            {"PROJA001", 2, "Betula pendula", "A", "2"}});
  open_set();
  const std::vector<DataRecord> before = data_records();
  const std::vector<WorkLine> grown = {{"Acer campestre", "B", "2"},
                                       {"Betula pendula", "A", "2"},
                                       {"Carex flacca", "K", "+"},
                                       {"Daucus carota", "K", "1"}};
  for (int n : {2, 4, 6}) {
    SCOPED_TRACE(n);
    platform::FaultySeam seam;
    {
      platform::ScopedFileSeam use(seam);
      open_set();
      fill_work(grown);
      ASSERT_TRUE(go_to_releve("PROJA001"));
      seam.arm(platform::FaultySeam::Fault::kFailWrite, n);
      EXPECT_THROW(releve::save_releve("PROJA001"), store::StoreError);
      ASSERT_TRUE(seam.fired());
      EXPECT_TRUE(exists(journal()));
      seam.disarm();
      frame::reset_program_state();
    }
    open_set();
    EXPECT_FALSE(exists(journal()));
    std::vector<DataRecord> after = data_records();
    EXPECT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < std::min(after.size(), before.size()); ++i)
      EXPECT_EQ(after[i].line, before[i].line) << i;
    EXPECT_EQ(counts_of("PROJA001"), std::make_pair(2, 2));
  }
}

}  // namespace
}  // namespace orvex
