// Killing a save: a child process opens the file set and saves a relevé
// through a file seam that ends the process at its n-th write (whole or
// torn) or n-th sync, for every n until a save runs through.  After each
// kill the parent opens the set again and checks that every relevé has
// exactly its old lines, the saved one its old or its new ones (with the
// matching counts), that no line belongs to no relevé, and that an outside
// dBase reader reads the tables.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fileset/fileset.h"
#include "fileset/tables.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/file_seam.h"
#include "platform/file_seam_faults.h"
#include "releve/species_entry.h"
#include "releve_save_fixture.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using frame::db;
using platform::FaultySeam;
using testsupport::DataRecord;
using testsupport::StoredLine;
using testsupport::WorkLine;

constexpr int kKilled = 77;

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
};

// What the parent expects of one relevé.
struct State {
  std::vector<StoredLine> lines;
  std::pair<int, int> counts;
};

class SaveKillTest : public testsupport::SaveFixture {
 protected:
  const std::vector<std::string> codes_ = {"PROJA001", "projb002", "PROJC003"};

  std::string snapshot_dir() const { return root() + "/snapshot"; }

  void take_snapshot() {
    fs::create_directories(snapshot_dir());
    for (char letter : std::string("OKHDA"))
      fs::copy_file(table_path(letter), snapshot_dir() + "/" + std::string(1, letter),
                    fs::copy_options::overwrite_existing);
  }

  void restore_snapshot() {
    frame::reset_program_state();
    for (char letter : std::string("OKHDA"))
      fs::copy_file(snapshot_dir() + "/" + std::string(1, letter), table_path(letter),
                    fs::copy_options::overwrite_existing);
    fs::remove(in_work(std::string(kSet) + ".O5J"));
  }

  std::map<std::string, State> states() {
    std::map<std::string, State> out;
    const std::vector<DataRecord> records = data_records();
    for (const std::string& c : codes_) out[c] = {lines_of(records, c), counts_of(c)};
    return out;
  }

  // The child: open, fill the work table, arm the seam, save.  Exits 0
  // when the save ran through without the fault firing.
  [[noreturn]] void child(const Scenario& s, const Kill& k, int n) {
    int code = 2;
    try {
      NoSyncSeam no_sync;
      FaultySeam seam(no_sync);
      platform::ScopedFileSeam use(seam);
      reset_state();
      frame::S5INI();
      frame::settings().O5TEMPDIR = dos(temp_dir());
      testsupport::ScriptDriver driver("");
      std::string opened;
      driver.run([&] { opened = fileset::DATEILADEN(std::string(kSet) + ".O5O"); });
      if (opened.empty()) _exit(3);
      fill_work(s.lines);
      if (!go_to_releve(s.code)) _exit(4);
      seam.set_partial_bytes(k.partial_bytes);
      seam.arm(k.fault, n);
      releve::save_releve(s.code);
      code = seam.fired() ? 5 : 0;
    } catch (...) {
      code = 6;
    }
    _exit(code);
  }
};

TEST_F(SaveKillTest, KilledSaveLeavesOldOrNewLinesAndNothingElseChanged) {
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
  take_snapshot();
  NoSyncSeam no_sync;
  platform::ScopedFileSeam use(no_sync);
  open_set();
  const std::map<std::string, State> old_states = states();

  const std::vector<Scenario> scenarios = {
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
  const std::vector<Kill> kills = {
      {"at a write", FaultySeam::Fault::kExitOnWrite, 0},
      {"in the middle of a write", FaultySeam::Fault::kExitOnWrite, 5},
      {"at a sync", FaultySeam::Fault::kExitOnSync, 0},
  };

  for (const Scenario& s : scenarios) {
    // The new state, from a save that runs through.
    restore_snapshot();
    open_set();
    fill_work(s.lines);
    ASSERT_TRUE(go_to_releve(s.code));
    releve::save_releve(s.code);
    const State new_state = states()[s.code];
    ASSERT_NE(new_state.lines, old_states.at(s.code).lines);

    for (const Kill& k : kills) {
      std::vector<std::string> copies;
      fs::remove_all(root() + "/read");
      fs::create_directories(root() + "/read");
      int killed = 0;
      bool completed = false;
      for (int n = 1; n < 200 && !completed; ++n) {
        SCOPED_TRACE(std::string(s.what) + ", killed " + k.what + " " + std::to_string(n));
        restore_snapshot();
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) child(s, k, n);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        const int exit_code = WEXITSTATUS(status);
        ASSERT_TRUE(exit_code == 0 || exit_code == kKilled) << "child exit " << exit_code;
        completed = exit_code == 0;
        killed += exit_code == kKilled;

        open_set();
        EXPECT_FALSE(exists(in_work(std::string(kSet) + ".O5J")));
        const std::vector<DataRecord> records = data_records();
        for (const DataRecord& r : records) {
          if (r.deleted) continue;
          const std::string code = cp437::upper(r.line.code);
          const bool known = code == "PROJA001" || code == "PROJB002" || code == "PROJC003";
          const bool free_line = r.line.code == fileset::kFreeLineCode && r.line.number == 0;
          EXPECT_TRUE(known || free_line) << "record " << r.recno << " " << r.line.code;
        }
        const std::map<std::string, State> now = states();
        for (const std::string& c : codes_) {
          const State& got = now.at(c);
          const State& old_state = old_states.at(c);
          if (c != s.code) {
            EXPECT_EQ(got.lines, old_state.lines) << c;
            EXPECT_EQ(got.counts, old_state.counts) << c;
          } else if (completed) {
            EXPECT_EQ(got.lines, new_state.lines) << c;
            EXPECT_EQ(got.counts, new_state.counts) << c;
          } else {
            const bool is_old = got.lines == old_state.lines && got.counts == old_state.counts;
            const bool is_new = got.lines == new_state.lines && got.counts == new_state.counts;
            EXPECT_TRUE(is_old || is_new) << c;
          }
        }
        db().close_all();
        // Kept for one outside reader run over all of them.
        for (char letter : std::string("DH")) {
          copies.push_back(root() + "/read/" + std::to_string(copies.size()) + ".dbf");
          fs::copy_file(table_path(letter), copies.back());
        }
        if (HasFailure()) return;
      }
      EXPECT_TRUE(readable_by_dbfread(copies)) << s.what << ", " << k.what;
      EXPECT_TRUE(completed) << s.what << ", " << k.what;
      EXPECT_GE(killed, 3) << s.what << ", " << k.what;
      std::printf("%s, killed %s: %d kill points\n", s.what, k.what, killed);
    }
  }
}

}  // namespace
}  // namespace orvex
