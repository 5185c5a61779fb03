// Killing a save: a child process opens the file set and saves a relevé
// through a file seam that ends the process at its n-th write (whole or
// torn) or n-th sync, for every n until a save runs through.  After each
// kill the parent opens the set again and checks that every relevé has
// exactly its old lines, the saved one its old or its new ones (with the
// matching counts), that no line belongs to no relevé, and that an outside
// dBase reader reads the tables.  The opening that undoes a killed save is
// killed the same way.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fileset/fileset.h"
#include "fileset/packing.h"
#include "fileset/tables.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/file_seam.h"
#include "platform/file_seam_faults.h"
#include "releve/releve_list.h"
#include "releve/releve_menu.h"
#include "releve/species_entry.h"
#include "releve_save_fixture.h"
#include "support/kill_points.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using frame::db;
using platform::FaultySeam;
using testsupport::DataRecord;
using testsupport::DirectorySnapshot;
using testsupport::exit_code_in_child;
using testsupport::KillSeries;
using testsupport::kKilledExitCode;
using testsupport::run_kill_series;
using testsupport::StoredLine;
using testsupport::WorkLine;

struct Scenario {
  const char* what;
  std::string code;
  std::vector<WorkLine> lines;
};

struct Kill {
  const char* what;
  FaultySeam::Fault fault;
  std::size_t partial_bytes;
};

// The host's files without syncs: a killed process loses nothing that was
// written, so the syncs would only cost time here.
class NoSyncFile final : public platform::SeamFile {
 public:
  explicit NoSyncFile(std::unique_ptr<platform::SeamFile> f) : f_(std::move(f)) {}
  const std::string& path() const override { return f_->path(); }
  std::size_t read_at(std::uint64_t offset, void* buf, std::size_t n) override {
    return f_->read_at(offset, buf, n);
  }
  void write_at(std::uint64_t offset, const void* buf, std::size_t n) override {
    f_->write_at(offset, buf, n);
  }
  void sync() override {}
  std::uint64_t size() override { return f_->size(); }
  void truncate(std::uint64_t size) override { f_->truncate(size); }
  bool try_lock(std::uint64_t offset, std::uint64_t length, platform::LockKind kind) override {
    return f_->try_lock(offset, length, kind);
  }
  void unlock(std::uint64_t offset, std::uint64_t length) override { f_->unlock(offset, length); }

 private:
  std::unique_ptr<platform::SeamFile> f_;
};

class NoSyncSeam final : public platform::FileSeam {
 public:
  std::unique_ptr<platform::SeamFile> open(const std::string& host_path,
                                           platform::OpenMode mode) override {
    return std::make_unique<NoSyncFile>(platform::host_file_seam().open(host_path, mode));
  }
  void sync_directory(const std::string&) override {}
};

// What the parent expects of one relevé.
struct State {
  std::vector<StoredLine> lines;
  std::pair<int, int> counts;
};

class SaveKillTest : public testsupport::SaveFixture {
 protected:
  const std::vector<std::string> codes_ = {"PROJA001", "projb002", "PROJC003"};
  const std::vector<Scenario> scenarios_ = {
      {"grows into free lines and appends",
       "PROJA001",
       {{"Sorbus aria", "B", "1"},
        {"Acer campestre", "B", "2"},
        {"Betula pendula", "A", "2"},
        {"Quercus robur", "A", "3"},
        {"Cornus sanguinea", "B", "1"},
        {"Acer campestre", "K", "+"}}},
      {"shrinks", "projb002", {{"Daucus carota", "K", "2a"}}},
      {"changes every line", "PROJC003", {{"Tilia cordata", "A", "3"}, {"Allium ursinum", "K", "4"}}},
  };
  std::map<std::string, State> old_states_;

  void SetUp() override {
    SaveFixture::SetUp();
    use_ = std::make_unique<platform::ScopedFileSeam>(no_sync_);
  }
  void TearDown() override {
    use_.reset();
    SaveFixture::TearDown();
  }

  // Three relevés, two free lines between their lines; the work directory
  // (the set's five tables) kept as a snapshot.
  void prepare() {
    make_set(codes_, {{"PROJA001", 1, "Acer campestre", "B", "1"},
                      {"projb002", 1, "Carex flacca", "F", "+"},
                      {"########", 0, "Alt", "F", "1"},
                      {"PROJA001", 2, "Betula pendula", "A", "2"},
                      {"projb002", 2, "Daucus carota", "F", "1"},
                      {"PROJC003", 1, "Fagus sylvatica", "A", "4"},
                      {"projb002", 3, "Galium verum", "F", "1"},
                      {"########", 0, "Alt", "F", "2"},
                      {"PROJA001", 3, "Cornus sanguinea", "B", "1"},
                      {"PROJC003", 2, "Hedera helix", "F", "2"},
                      {"projb002", 4, "Lotus corniculatus", "F", "+"}});
    snapshot_ = std::make_unique<DirectorySnapshot>(work_dir(), root() + "/snapshot");
    open_set();
    old_states_ = states();
  }

  std::string journal() const { return in_work(std::string(kSet) + ".O5J"); }

  // The work directory as prepare() left it (a journal left by a kill goes).
  void restore_snapshot() {
    frame::reset_program_state();
    snapshot_->restore();
  }

  std::map<std::string, State> states() {
    std::map<std::string, State> out;
    const std::vector<DataRecord> records = data_records();
    for (const std::string& c : codes_) out[c] = {lines_of(records, c), counts_of(c)};
    return out;
  }

  // The relevé's state after a save that runs through.
  State new_state(const Scenario& s) {
    restore_snapshot();
    open_set();
    fill_work(s.lines);
    EXPECT_TRUE(go_to_releve(s.code));
    releve::save_releve(s.code);
    const State st = states()[s.code];
    EXPECT_NE(st.lines, old_states_.at(s.code).lines);
    return st;
  }

  // Start-up and the opening, every file through `seam`; false when the
  // set did not open.
  bool open_through(FaultySeam& seam) {
    platform::ScopedFileSeam use(seam);
    reset_state();
    frame::S5INI();
    frame::settings().O5TEMPDIR = dos(temp_dir());
    testsupport::ScriptDriver driver("");
    std::string opened;
    driver.run([&] { opened = fileset::DATEILADEN(std::string(kSet) + ".O5O"); });
    return !opened.empty();
  }

  // Child: open, fill the work table, save with the fault armed.  0 when
  // the save ran through without the fault firing.
  int save_killed(const Scenario& s, const Kill& k, int n) {
    FaultySeam seam(no_sync_);
    if (!open_through(seam)) return 3;
    platform::ScopedFileSeam use(seam);
    fill_work(s.lines);
    if (!go_to_releve(s.code)) return 4;
    seam.set_partial_bytes(k.partial_bytes);
    seam.arm(k.fault, n);
    releve::save_releve(s.code);
    return seam.fired() ? 5 : 0;
  }

  // Child: the opening with the fault armed from its start.
  int open_killed(int n) {
    FaultySeam seam(no_sync_);
    seam.arm(FaultySeam::Fault::kExitOnWrite, n);
    if (!open_through(seam)) return 3;
    return seam.fired() ? 5 : 0;
  }

  // Opens the set and checks it: no journal left, every line belongs to a
  // relevé or is free, every relevé but the saved one as before, the saved
  // one `expected` or (when null) its old or its new state.
  void open_and_check(const Scenario& s, const State& saved, const State* expected) {
    open_set();
    EXPECT_FALSE(exists(journal()));
    for (const DataRecord& r : data_records()) {
      if (r.deleted) continue;
      const std::string code = cp437::upper(r.line.code);
      const bool known = code == "PROJA001" || code == "PROJB002" || code == "PROJC003";
      const bool free_line = r.line.code == fileset::kFreeLineCode && r.line.number == 0;
      EXPECT_TRUE(known || free_line) << "record " << r.recno << " " << r.line.code;
    }
    const std::map<std::string, State> now = states();
    for (const std::string& c : codes_) {
      const State& got = now.at(c);
      const State& old_state = old_states_.at(c);
      const State* want = c != s.code ? &old_state : expected;
      if (want) {
        EXPECT_EQ(got.lines, want->lines) << c;
        EXPECT_EQ(got.counts, want->counts) << c;
      } else {
        const bool is_old = got.lines == old_state.lines && got.counts == old_state.counts;
        const bool is_new = got.lines == saved.lines && got.counts == saved.counts;
        EXPECT_TRUE(is_old || is_new) << c;
      }
    }
    db().close_all();
  }

  // Copies of the tables as they were checked, for one outside reader run.
  void keep_copy(std::vector<std::string>& copies) {
    if (copies.empty()) {
      fs::remove_all(root() + "/read");
      fs::create_directories(root() + "/read");
    }
    for (char letter : std::string("DH")) {
      copies.push_back(root() + "/read/" + std::to_string(copies.size()) + ".dbf");
      fs::copy_file(table_path(letter), copies.back());
    }
  }

  // Runs the kill series of `what`: `prepare_run` before each run, `run(n)`
  // in a child, then open_and_check() with `expected` (null: old or new),
  // or `done` after a run that went through, until `finished()` holds
  // before the check (by default: the run went through).  The checked
  // tables are read by the outside reader once at the end.
  KillSeries kill_series(const std::string& what, const Scenario& s, const State& saved,
                         const State* expected, const State* done,
                         const std::function<void()>& prepare_run,
                         const std::function<int(int n)>& run,
                         const std::function<bool()>& finished = {}) {
    std::vector<std::string> copies;
    const KillSeries series = run_kill_series(what, prepare_run, run, [&](int, bool completed) {
      const bool end = finished ? finished() : completed;
      open_and_check(s, saved, completed ? done : expected);
      keep_copy(copies);
      return end;
    });
    EXPECT_EQ(testsupport::dbfread_problems(copies), "") << what;
    return series;
  }

  NoSyncSeam no_sync_;
  std::unique_ptr<platform::ScopedFileSeam> use_;
  std::unique_ptr<DirectorySnapshot> snapshot_;
};

TEST_F(SaveKillTest, KilledSaveLeavesOldOrNewLinesAndNothingElseChanged) {
  prepare();
  const std::vector<Kill> kills = {
      {"at a write", FaultySeam::Fault::kExitOnWrite, 0},
      {"in the middle of a write", FaultySeam::Fault::kExitOnWrite, 5},
      {"at a sync", FaultySeam::Fault::kExitOnSync, 0},
  };
  for (const Scenario& s : scenarios_) {
    const State saved = new_state(s);
    for (const Kill& k : kills) {
      const std::string what = std::string(s.what) + ", killed " + k.what;
      const KillSeries series = kill_series(
          what, s, saved, nullptr, &saved, [&] { restore_snapshot(); },
          [&](int n) { return save_killed(s, k, n); });
      if (HasFailure()) return;
      EXPECT_TRUE(series.completed) << what;
      EXPECT_GE(series.killed, 3) << what;
    }
  }
}

// The undoing itself killed at every write of the opening that undoes it:
// the next opening finishes the job and the relevé has its old lines.  The
// save is killed once for each of its kill points; the directory it leaves
// is kept and put back before each killed opening.
TEST_F(SaveKillTest, KilledUndoIsFinishedByTheNextOpening) {
  prepare();
  const Scenario& s = scenarios_.front();
  const State saved = new_state(s);
  const State& old_state = old_states_.at(s.code);
  const Kill at_write{"at a write", FaultySeam::Fault::kExitOnWrite, 0};
  for (int save_n : {4, 9}) {
    const std::string what = "save killed at write " + std::to_string(save_n) + ", opening";
    restore_snapshot();
    ASSERT_EQ(exit_code_in_child([&] { return save_killed(s, at_write, save_n); }), kKilledExitCode);
    ASSERT_TRUE(exists(journal()));
    const DirectorySnapshot killed_save(work_dir(), root() + "/killed-save");
    // Kills after the journal is gone hit the rest of the opening: the
    // series ends with the first opening that leaves no journal.
    const KillSeries series = kill_series(
        what, s, saved, &old_state, &old_state,
        [&] {
          frame::reset_program_state();
          killed_save.restore();
          ASSERT_TRUE(exists(journal()));
        },
        [&](int n) { return open_killed(n); }, [&] { return !exists(journal()); });
    if (HasFailure()) return;
    EXPECT_TRUE(series.done);
    EXPECT_GE(series.killed, 3);
  }
}

// Deleting a relevé from the list, killed at every write: the relevé stays
// whole or goes with all its lines; the others keep theirs.
TEST_F(SaveKillTest, KilledDeletionLeavesTheReleveWholeOrGone) {
  prepare();
  const Scenario s{"deletion", "projb002", {}};
  const State gone{{}, {-1, -1}};
  const KillSeries series = kill_series(
      "deletion", s, gone, nullptr, &gone, [&] { restore_snapshot(); },
      [&](int n) {
        FaultySeam seam(no_sync_);
        if (!open_through(seam)) return 3;
        platform::ScopedFileSeam use(seam);
        if (!go_to_releve(s.code)) return 4;
        seam.arm(FaultySeam::Fault::kExitOnWrite, n);
        releve::AUFNLOESCH();
        return seam.fired() ? 5 : 0;
      });
  if (HasFailure()) return;
  EXPECT_TRUE(series.completed);
  EXPECT_GE(series.killed, 3);
}

// Renumbering a relevé from its menu, killed at every write: all its lines
// stay under one number, the old or the new, which its row has too; the
// other relevés keep theirs.
TEST_F(SaveKillTest, KilledRenumberingLeavesAllLinesUnderOneNumber) {
  prepare();
  const std::string from = "projb002";
  const std::string to = "PROJX009";
  const std::vector<StoredLine> old_lines = old_states_.at(from).lines;
  ASSERT_EQ(old_lines.size(), 4u);
  std::vector<std::string> copies;
  const KillSeries series = run_kill_series(
      "renumbering", [&] { restore_snapshot(); },
      [&](int n) {
        FaultySeam seam(no_sync_);
        if (!open_through(seam)) return 3;
        platform::ScopedFileSeam use(seam);
        if (!go_to_releve(from)) return 4;
        seam.arm(FaultySeam::Fault::kExitOnWrite, n);
        testsupport::ScriptDriver driver("{Up}{Up}{Up}{Enter}" + to + "{Enter}");
        driver.run([] { releve::releve_menu(); });
        return seam.fired() ? 5 : 0;
      },
      [&](int, bool completed) {
        open_set();
        EXPECT_FALSE(exists(journal()));
        const std::vector<DataRecord> records = data_records();
        const std::vector<StoredLine> under_old = lines_of(records, from);
        std::vector<StoredLine> under_new = lines_of(records, to);
        const bool row_old = counts_of(from).first >= 0;
        const bool row_new = counts_of(to).first >= 0;
        EXPECT_NE(row_old, row_new);
        if (row_old) {
          EXPECT_EQ(under_old, old_lines);
          EXPECT_TRUE(under_new.empty());
        } else {
          for (StoredLine& l : under_new) l.code = from;
          EXPECT_EQ(under_new, old_lines);
          EXPECT_TRUE(under_old.empty());
        }
        if (completed) {
          EXPECT_TRUE(row_new);
        }
        const std::map<std::string, State> now = states();
        for (const std::string& c : {std::string("PROJA001"), std::string("PROJC003")})
          EXPECT_EQ(now.at(c).lines, old_states_.at(c).lines) << c;
        db().close_all();
        keep_copy(copies);
        return completed;
      });
  if (HasFailure()) return;
  EXPECT_EQ(testsupport::dbfread_problems(copies), "");
  EXPECT_TRUE(series.completed);
  EXPECT_GE(series.killed, 3);
}

// Packing the file set, killed at every write: no line is there twice, no
// relevé loses one, and the relevé-data table holds every record or only
// the kept ones.
TEST_F(SaveKillTest, KilledPackingLeavesNoLineTwice) {
  prepare();
  std::vector<std::string> copies;
  const KillSeries series = run_kill_series(
      "packing", [&] { restore_snapshot(); },
      [&](int n) {
        FaultySeam seam(no_sync_);
        if (!open_through(seam)) return 3;
        platform::ScopedFileSeam use(seam);
        seam.arm(FaultySeam::Fault::kExitOnWrite, n);
        fileset::pack_files();
        return seam.fired() ? 5 : 0;
      },
      [&](int, bool completed) {
        open_set();
        EXPECT_FALSE(exists(journal()));
        const std::vector<DataRecord> records = data_records();
        EXPECT_TRUE(records.size() == 11 || records.size() == 9) << records.size();
        if (completed) {
          EXPECT_EQ(records.size(), 9u);
        }
        std::set<std::pair<std::string, int>> seen;
        for (const DataRecord& r : records) {
          if (r.deleted || r.line.number == 0) continue;
          EXPECT_TRUE(seen.insert({cp437::upper(r.line.code), r.line.number}).second)
              << r.line.code << " " << r.line.number;
        }
        const std::map<std::string, State> now = states();
        for (const std::string& c : codes_) {
          EXPECT_EQ(now.at(c).lines, old_states_.at(c).lines) << c;
          EXPECT_EQ(now.at(c).counts, old_states_.at(c).counts) << c;
        }
        db().close_all();
        keep_copy(copies);
        return completed;
      },
      400);
  if (HasFailure()) return;
  EXPECT_EQ(testsupport::dbfread_problems(copies), "");
  EXPECT_TRUE(series.completed);
  EXPECT_GE(series.killed, 3);
}

// The disk fills up at every write of the packing in turn: the packing
// fails with the full-disk error, and the next opening finds the set as it
// was, every record still there once.
TEST_F(SaveKillTest, FullDiskWhilePackingLeavesTheSetAsItWas) {
  prepare();
  bool completed = false;
  for (int n = 1; n < 400 && !completed; ++n) {
    SCOPED_TRACE("disk full at write " + std::to_string(n));
    restore_snapshot();
    FaultySeam seam(no_sync_);
    ASSERT_TRUE(open_through(seam));
    {
      platform::ScopedFileSeam use(seam);
      seam.set_sticky(true);
      seam.arm(FaultySeam::Fault::kFailWrite, n);
      bool full = false;
      try {
        fileset::pack_files();
      } catch (const store::DiskFull&) {
        full = true;
      }
      EXPECT_EQ(full, seam.fired());
      completed = !seam.fired();
      seam.disarm();
      db().close_all();
    }
    open_set();
    EXPECT_FALSE(exists(journal()));
    EXPECT_EQ(data_records().size(), completed ? 9u : 11u);
    const std::map<std::string, State> now = states();
    for (const std::string& c : codes_) EXPECT_EQ(now.at(c).lines, old_states_.at(c).lines) << c;
    db().close_all();
    if (HasFailure()) return;
  }
  EXPECT_TRUE(completed);
}

}  // namespace
}  // namespace orvex
