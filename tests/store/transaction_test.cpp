// Transactions: changes over two tables that reach the disk all or not at
// all, the journal's playback when the tables are next opened, and the
// journals the store refuses to play back (copied, moved, older tables).

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/file_seam_faults.h"
#include "store/journal.h"
#include "store/transaction.h"
#include "store_fixture.h"
#include "support/kill_points.h"

namespace orvex::store::testing {
namespace {

namespace fs = std::filesystem;
using platform::FaultySeam;

// Two tables of one set, SET.O5D (lines) and SET.O5H (heads), in areas 1
// and 2, each with a name and a number.
class TransactionTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    make_set(dir_);
  }

  void make_set(const std::string& dir) {
    areas_.close_all();
    areas_.select(1);
    make_names_at(dir + "/SET.O5D", {{"Acer", 1, false}, {"Betula", 2, false},
                                     {"Carex", 3, true}, {"Daucus", 4, false}});
    areas_.select(2);
    make_names_at(dir + "/SET.O5H", {{"Kopf A", 10, false}, {"Kopf B", 20, false}});
    areas_.close_all();
  }

  void open_set(const std::string& dir) {
    areas_.close_all();
    areas_.select(1);
    ASSERT_TRUE(areas_.use(dir + "/SET.O5D"));
    areas_.select(2);
    ASSERT_TRUE(areas_.use(dir + "/SET.O5H"));
  }

  Area& lines() { return areas_.area(1); }
  Area& heads() { return areas_.area(2); }

  static std::string rec(const std::string& name, int number, bool deleted = false) {
    std::string r = deleted ? "*" : " ";
    std::string n = name;
    n.resize(20, ' ');
    std::string num = std::to_string(number);
    return r + n + std::string(5 - num.size(), ' ') + num;
  }

  // The transaction of the tests: line 2 changed, line 4 deleted, two lines
  // appended, head 1 changed.
  void stage(Transaction& tx) {
    tx.replace(lines(), 2, rec("Betula pendula", 5));
    tx.remove(lines(), 4);
    EXPECT_EQ(tx.append(lines(), rec("Fagus", 6)), 5u);
    EXPECT_EQ(tx.append(lines(), rec("Galium", 7)), 6u);
    tx.replace(heads(), 1, rec("Kopf A neu", 11));
  }

  // A table's bytes without the date of its last change, which every
  // write stamps.
  static std::string body(const std::string& file) {
    std::string b = testsupport::read_file(file);
    for (std::size_t i = 1; i < 4 && i < b.size(); ++i) b[i] = 0;
    return b;
  }
  static std::string files(const std::string& dir, const std::string& set = "SET") {
    return body(dir + "/" + set + ".O5D") + "|" + body(dir + "/" + set + ".O5H");
  }
  std::string journal(const std::string& dir) const { return dir + "/SET.O5J"; }

  // A commit killed at its n-th write: the journal is left behind.
  void killed_commit(const std::string& dir, int n) {
    const int code = testsupport::exit_code_in_child([&] {
      FaultySeam seam;
      platform::ScopedFileSeam use(seam);
      open_set(dir);
      Transaction tx;
      stage(tx);
      seam.arm(FaultySeam::Fault::kExitOnWrite, n);
      tx.commit();
      return 0;
    });
    ASSERT_EQ(code, testsupport::kKilledExitCode);
    ASSERT_TRUE(fs::exists(journal(dir)));
  }
};

TEST_F(TransactionTest, CommitChangesBothTablesAndLeavesNoJournal) {
  open_set(dir_);
  Transaction tx("REPLACE");
  stage(tx);
  EXPECT_EQ(tx.record(lines(), 2), rec("Betula pendula", 5));
  EXPECT_EQ(tx.record(lines(), 4), rec("Daucus", 4, true));
  // Nothing reaches a table before the commit.
  EXPECT_EQ(lines().record_count(), 4u);
  lines().go_to(2);
  EXPECT_EQ(lines().record(), rec("Betula", 2));
  tx.commit();
  EXPECT_FALSE(fs::exists(journal(dir_)));
  areas_.close_all();

  open_set(dir_);
  ASSERT_EQ(lines().record_count(), 6u);
  const std::vector<std::string> want = {rec("Acer", 1), rec("Betula pendula", 5),
                                         rec("Carex", 3, true), rec("Daucus", 4, true),
                                         rec("Fagus", 6), rec("Galium", 7)};
  for (uint32_t r = 1; r <= 6; ++r) {
    lines().go_to(r);
    EXPECT_EQ(lines().record(), want[r - 1]) << r;
  }
  heads().go_to(1);
  EXPECT_EQ(heads().record(), rec("Kopf A neu", 11));
}

// A commit that fails part-way (a full disk at its n-th write) leaves the
// journal; the next opening of either table puts both back as they were.
// A commit that writes nothing new writes no journal either.
TEST_F(TransactionTest, FailedCommitIsRolledBackWhenATableIsNextOpened) {
  const std::string before = files(dir_);
  bool completed = false;
  for (int n = 1; n < 40 && !completed; ++n) {
    SCOPED_TRACE(n);
    for (const char* first : {"SET.O5D", "SET.O5H"}) {
      FaultySeam seam;
      {
        platform::ScopedFileSeam use(seam);
        open_set(dir_);
        Transaction tx;
        stage(tx);
        seam.arm(FaultySeam::Fault::kFailWrite, n);
        try {
          tx.commit();
          completed = true;
        } catch (const StoreError&) {
        }
        areas_.close_all();
      }
      if (completed) break;
      EXPECT_EQ(fs::exists(journal(dir_)), n > 1) << "the journal was its first write";
      // Opening one table plays the journal back for both.
      areas_.select(1);
      ASSERT_TRUE(areas_.use(dir_ + "/" + first));
      areas_.close_all();
      EXPECT_FALSE(fs::exists(journal(dir_)));
      EXPECT_EQ(files(dir_).size(), before.size());
      open_set(dir_);
      EXPECT_EQ(lines().record_count(), 4u);
      lines().go_to(2);
      EXPECT_EQ(lines().record(), rec("Betula", 2));
      lines().go_to(4);
      EXPECT_EQ(lines().record(), rec("Daucus", 4));
      heads().go_to(1);
      EXPECT_EQ(heads().record(), rec("Kopf A", 10));
      areas_.close_all();
    }
  }
  EXPECT_TRUE(completed);

  open_set(dir_);
  Transaction same;
  same.replace(lines(), 1, rec("Acer", 1));
  FaultySeam seam;
  platform::ScopedFileSeam use(seam);
  same.commit();
  EXPECT_EQ(seam.writes(), 0);
}

// A journal cut short was written before any table write: it is removed
// and the tables stay as they are.
TEST_F(TransactionTest, JournalCutShortIsRemoved) {
  journal::Table t;
  t.name = "*.O5D";
  t.header_length = 1;
  t.record_length = 3;
  t.old_count = 1;
  t.new_count = 1;
  t.images.push_back({1, true, "XYZ", true, "ABC"});
  const std::string image = journal::encode({t});
  std::vector<journal::Table> decoded;
  ASSERT_TRUE(journal::decode(image, decoded));
  ASSERT_EQ(decoded.size(), 1u);
  EXPECT_EQ(decoded[0].images.at(0).old_image, "XYZ");
  const std::string before = files(dir_);
  for (std::size_t cut : {std::size_t{0}, std::size_t{9}, image.size() - 1}) {
    spit(journal(dir_), image.substr(0, cut));
    open_set(dir_);
    areas_.close_all();
    EXPECT_FALSE(fs::exists(journal(dir_))) << cut;
    EXPECT_EQ(files(dir_), before) << cut;
  }
}

// A commit killed at every write, and the playback killed again: the
// tables are always the old ones or the new ones.
TEST_F(TransactionTest, KilledCommitAndKilledPlaybackLeaveOldOrNew) {
  const std::string old_files = files(dir_);
  open_set(dir_);
  {
    Transaction tx;
    stage(tx);
    tx.commit();
  }
  areas_.close_all();
  const std::string new_files = files(dir_);

  for (std::size_t torn : {std::size_t{0}, std::size_t{7}}) {
  bool completed = false;
  int killed = 0;
  for (int n = 1; n < 40 && !completed; ++n) {
    SCOPED_TRACE(std::to_string(n) + (torn ? " torn" : ""));
    make_set(dir_);
    ASSERT_EQ(files(dir_), old_files);
    const int code = testsupport::exit_code_in_child([&] {
      FaultySeam seam;
      platform::ScopedFileSeam use(seam);
      open_set(dir_);
      Transaction tx;
      stage(tx);
      seam.set_partial_bytes(torn);
      seam.arm(FaultySeam::Fault::kExitOnWrite, n);
      tx.commit();
      return seam.fired() ? 5 : 0;
    });
    ASSERT_TRUE(code == 0 || code == testsupport::kKilledExitCode) << code;
    completed = code == 0;
    killed += code == testsupport::kKilledExitCode;
    // The playback itself killed at its second write, then finished.
    if (!completed && fs::exists(journal(dir_))) {
      testsupport::exit_code_in_child([&] {
        FaultySeam seam;
        platform::ScopedFileSeam use(seam);
        seam.arm(FaultySeam::Fault::kExitOnWrite, 2);
        open_set(dir_);
        return 0;
      });
    }
    open_set(dir_);
    areas_.close_all();
    EXPECT_FALSE(fs::exists(journal(dir_)));
    const std::string now = files(dir_);
    EXPECT_TRUE(now == old_files || now == new_files);
    if (completed) {
      EXPECT_EQ(now, new_files);
    }
  }
  EXPECT_TRUE(completed);
  EXPECT_GE(killed, 5);
  }
}

// The journal names its tables relative to itself: a copy of the set
// (journal included) is put back on its own, the original untouched, and
// so is a set moved to another directory.
TEST_F(TransactionTest, CopiedOrMovedSetRollsBackOnlyItsOwnTables) {
  const std::string before = files(dir_);
  killed_commit(dir_, 3);
  const std::string moved = dir_ + "/moved";
  fs::create_directories(moved);
  for (const char* ext : {"O5D", "O5H", "O5J"}) {
    fs::copy_file(dir_ + "/SET." + ext, dir_ + "/COPY." + ext);
    fs::copy_file(dir_ + "/SET." + ext, moved + "/SET." + ext);
  }
  // The original recovers and goes on: a new line.
  open_set(dir_);
  EXPECT_FALSE(fs::exists(journal(dir_)));
  EXPECT_EQ(files(dir_), before);
  lines().append(rec("Nach der Erholung", 9));
  areas_.close_all();
  const std::string original = files(dir_);

  areas_.select(1);
  ASSERT_TRUE(areas_.use(dir_ + "/COPY.O5H"));
  areas_.close_all();
  EXPECT_FALSE(fs::exists(dir_ + "/COPY.O5J"));
  EXPECT_EQ(files(dir_, "COPY"), before);
  EXPECT_EQ(files(dir_), original);

  open_set(moved);
  areas_.close_all();
  EXPECT_FALSE(fs::exists(journal(moved)));
  EXPECT_EQ(files(moved), before);
  EXPECT_EQ(files(dir_), original);
}

// A journal that does not fit the tables beside it is set aside under
// another name with a note, and no table changes: tables restored from an
// older backup, a journal whose table is missing.
TEST_F(TransactionTest, JournalNotMatchingItsTablesIsSetAside) {
  struct Case {
    const char* what;
    std::function<void(const std::string& dir)> after_kill;
  };
  const std::vector<Case> cases = {
      {"tables restored from an older backup",
       [&](const std::string& dir) {
         // The backup: the set as it was before its last records came.
         areas_.close_all();
         areas_.select(1);
         make_names_at(dir + "/SET.O5D", {{"Acer", 1, false}, {"Betula", 2, false}});
         areas_.select(2);
         make_names_at(dir + "/SET.O5H", {{"Kopf A", 10, false}});
         areas_.close_all();
       }},
      {"a line changed since",
       [&](const std::string& dir) {
         // Line 4 still holds its old image when the commit is killed.
         std::string d = testsupport::read_file(dir + "/SET.O5D");
         const std::size_t where = d.find(rec("Daucus", 4));
         ASSERT_NE(where, std::string::npos);
         d.replace(where, rec("Daucus", 4).size(), rec("Daucus carota", 4));
         spit(dir + "/SET.O5D", d);
       }},
      {"a table missing", [&](const std::string& dir) { fs::remove(dir + "/SET.O5H"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = dir_ + "/" + std::to_string(&c - cases.data());
    fs::create_directories(dir);
    make_set(dir);
    killed_commit(dir, 3);
    c.after_kill(dir);
    const std::string d_before = testsupport::read_file(dir + "/SET.O5D");
    const std::string h_before = fs::exists(dir + "/SET.O5H") ? testsupport::read_file(dir + "/SET.O5H") : "";
    take_journal_notes();
    areas_.select(1);
    ASSERT_TRUE(areas_.use(dir + "/SET.O5D"));
    areas_.close_all();
    EXPECT_FALSE(fs::exists(journal(dir)));
    EXPECT_TRUE(fs::exists(dir + "/SET.J01"));
    EXPECT_EQ(testsupport::read_file(dir + "/SET.O5D"), d_before);
    if (!h_before.empty()) {
      EXPECT_EQ(testsupport::read_file(dir + "/SET.O5H"), h_before);
    }
    const std::vector<JournalNote> notes = take_journal_notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].set_aside_as, dir + "/SET.J01");
  }
}

// A table another open holds: the journal may belong to a commit running
// there, so it is left alone.
TEST_F(TransactionTest, JournalOfATableHeldElsewhereIsLeftAlone) {
  killed_commit(dir_, 3);
  // Held as a shared table of another program holds it.
  auto held = platform::file_seam().open(dir_ + "/SET.O5H", platform::OpenMode::kReadWrite);
  ASSERT_TRUE(held->try_lock(DbfTable::kUseByte, 1, platform::LockKind::kRead));
  areas_.set_shared_open(true);
  areas_.select(1);
  EXPECT_TRUE(areas_.use(dir_ + "/SET.O5D"));
  areas_.close_all();
  areas_.set_shared_open(false);
  EXPECT_TRUE(fs::exists(journal(dir_)));
  held.reset();
  open_set(dir_);
  EXPECT_FALSE(fs::exists(journal(dir_)));
  EXPECT_EQ(lines().record_count(), 4u);
}

}  // namespace
}  // namespace orvex::store::testing
