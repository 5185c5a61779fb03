#include "store/index_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_seam_faults.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace orvex::store {
namespace {

namespace fs = std::filesystem;
using Entries = std::vector<std::pair<std::string, uint32_t>>;

class IndexFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp_ = std::make_unique<testsupport::TempDir>("index");
    dir_ = tmp_->path();
    path_ = dir_ + "/LINES.IDX";
    layout_.fields = {{"AUFNCODE", 'C', 1, 8, 0}, {"ALFDNR", 'N', 9, 4, 0}};
    layout_.record_length = 13;
  }
  void TearDown() override { tmp_.reset(); }

  void add_record(const std::string& code, int nr) {
    char buf[32];
    std::snprintf(buf, sizeof buf, " %-8.8s%4d", code.c_str(), nr % 10000);
    records_.emplace_back(buf, 13);
  }
  RecordSource source() {
    return RecordSource{static_cast<uint32_t>(records_.size()),
                        [this](uint32_t n) { return records_[n - 1].data(); }};
  }
  // Entries of an index freshly built over the current records.
  Entries expected() {
    KeyExpr k(kKey, layout_);
    Entries e;
    for (uint32_t r = 1; r <= records_.size(); ++r) e.emplace_back(k.evaluate(records_[r - 1].data()), r);
    std::sort(e.begin(), e.end());
    return e;
  }
  static Entries entries(const IndexFile& ix) {
    Entries e;
    ix.ordering().for_each([&](std::string_view k, uint32_t r) { e.emplace_back(k, r); });
    return e;
  }
  // Changes record r's code and tells the index.
  void change(IndexFile& ix, uint32_t r, const std::string& code) {
    std::string old = records_[r - 1];
    std::string c = (code + "        ").substr(0, 8);
    records_[r - 1].replace(1, 8, c);
    ix.record_changed(r, old.data(), records_[r - 1].data());
  }
  std::string slurp() const { return testsupport::read_file(path_); }
  void spit(const std::string& bytes) const {
    // A new file rather than a truncated one: file systems flush a file
    // that is truncated and rewritten, which makes the many cases slow.
    fs::remove(path_);
    std::ofstream(path_, std::ios::binary) << bytes;
  }

  static constexpr const char* kKey = "upper(AUFNCODE)+str(ALFDNR,4)";
  std::unique_ptr<testsupport::TempDir> tmp_;
  std::string dir_, path_;
  RecordLayout layout_;
  std::vector<std::string> records_;
};

TEST_F(IndexFileTest, ChangesSurviveCloseAndReopenThroughTheJournal) {
  std::mt19937 rng(1);
  for (int i = 0; i < 300; ++i) add_record(i % 7 ? "abcde" + std::to_string(i % 40) : "########", i % 30);
  auto ix = IndexFile::create(path_, kKey, layout_, source());
  EXPECT_EQ(entries(*ix), expected());
  for (int i = 0; i < 50; ++i) change(*ix, 1 + rng() % records_.size(), "x" + std::to_string(rng() % 9));
  change(*ix, 5, records_[4].substr(1, 8));  // same key: nothing to write
  add_record("zz", 1);
  ix->record_added(static_cast<uint32_t>(records_.size()), records_.back().data());
  const uint64_t journal = ix->journal_entries();
  EXPECT_LE(journal, 101u);
  ix->close();

  auto again = IndexFile::open(path_, layout_, static_cast<uint32_t>(records_.size()));
  EXPECT_EQ(again->key().text(), kKey);
  EXPECT_EQ(again->journal_entries(), journal);
  EXPECT_EQ(entries(*again), expected());

  // A long journal is folded into a new snapshot by flush.
  for (int i = 0; i < 2500; ++i) change(*again, 1 + rng() % records_.size(), std::to_string(rng() % 99));
  again->flush();
  EXPECT_EQ(again->journal_entries(), 0u);
  again.reset();
  EXPECT_EQ(entries(*IndexFile::open(path_, layout_, static_cast<uint32_t>(records_.size()))),
            expected());

  // Rebuild after removing records (pack).
  records_.erase(records_.begin(), records_.begin() + 100);
  auto third = IndexFile::open(path_, layout_);
  third->rebuild(source());
  third->close();
  EXPECT_EQ(entries(*IndexFile::open(path_, layout_, 201)), expected());
}

TEST_F(IndexFileTest, EveryDamagedByteOrTornLengthIsRefused) {
  for (int i = 0; i < 12; ++i) add_record("r" + std::to_string(i % 5), i);
  auto ix = IndexFile::create(path_, kKey, layout_, source());
  change(*ix, 3, "moved");
  ix->close();
  const std::string good = slurp();
  const std::size_t journal_entry = 1 + 4 + 12 + 4;
  const std::size_t journal_begin = 512 + 12 * 16;
  ASSERT_EQ(good.size(), journal_begin + 2 * journal_entry);

  for (std::size_t at = 0; at < good.size(); ++at) {
    std::string bad = good;
    bad[at] = static_cast<char>(bad[at] ^ 0x20);
    spit(bad);
    EXPECT_THROW(IndexFile::open(path_, layout_), IndexCorrupted) << "byte " << at;
  }
  for (std::size_t len = 0; len < good.size(); ++len) {
    spit(good.substr(0, len));
    bool boundary = len >= journal_begin && (len - journal_begin) % journal_entry == 0;
    if (boundary) {
      // An earlier state of the journal, still consistent in itself; the
      // table's record count catches a missing appended record.
      EXPECT_NO_THROW(IndexFile::open(path_, layout_)) << "length " << len;
    } else {
      EXPECT_THROW(IndexFile::open(path_, layout_), IndexCorrupted) << "length " << len;
    }
  }
  spit(good);
  EXPECT_THROW(IndexFile::open(path_, layout_, 13), IndexCorrupted);
  EXPECT_THROW(IndexFile::open(path_, layout_, 11), IndexCorrupted);
  EXPECT_NO_THROW(IndexFile::open(path_, layout_, 12));

  // A well-formed index of another table: its key names fields this table lacks.
  RecordLayout other;
  other.fields = {{"ARTNAME", 'C', 1, 12, 0}};
  other.record_length = 13;
  EXPECT_THROW(IndexFile::open(path_, other), IndexCorrupted);
  // Not an index at all.
  spit(std::string("\x03\x7A\x05\x0E", 4) + std::string(600, ' '));
  EXPECT_THROW(IndexFile::open(path_, layout_), IndexCorrupted);

  try {
    IndexFile::open(dir_ + "/MISSING.IDX", layout_);
    ADD_FAILURE() << "opened a missing file";
  } catch (const OpenError& e) {
    EXPECT_EQ(e.dos_code(), 2);
  }
}

TEST_F(IndexFileTest, AFailedJournalWriteLeavesMemoryAndFileConsistent) {
  for (int i = 0; i < 40; ++i) add_record("k" + std::to_string(i % 8), i);
  auto ix = IndexFile::create(path_, kKey, layout_, source());
  ix->flush();
  platform::FaultySeam faults;
  faults.set_partial_bytes(7);
  {
    platform::ScopedFileSeam guard(faults);
    for (auto fault : {platform::FaultySeam::Fault::kFailWrite,
                       platform::FaultySeam::Fault::kPartialWrite}) {
      const std::string round = fault == platform::FaultySeam::Fault::kFailWrite ? "1" : "2";
      // The index was opened before the seam was swapped: reopen through it.
      ix->close();
      ix = IndexFile::open(path_, layout_, 40);
      change(*ix, 3, "first" + round);
      faults.arm(fault, 1);  // the write of the change
      std::string old = records_[9];
      records_[9].replace(1, 8, "ZZZZZZZZ");
      EXPECT_THROW(ix->record_changed(10, old.data(), records_[9].data()), DiskFull);
      records_[9] = old;  // the table layer gives up the change as well
      faults.disarm();
      EXPECT_EQ(entries(*ix), expected());
      change(*ix, 4, "after" + round);
      ix->close();
      EXPECT_EQ(entries(*IndexFile::open(path_, layout_, 40)), expected());
    }
  }
}

TEST_F(IndexFileTest, ACrashWhileRewritingGivesTheOldOrNewIndexOrARefusal) {
  for (int i = 0; i < 5000; ++i) add_record("c" + std::to_string(i % 97), i % 31);
  IndexFile::create(path_, kKey, layout_, source())->close();
  const std::string original = slurp();
  const Entries before = expected();
  for (auto& r : records_) r[1] = 'D';
  const Entries after = expected();

  // The snapshot goes out in one write here, then the header.  A failed
  // snapshot write leaves the file as it was.  Once the entries are written,
  // the old header no longer matches them, so a failed header write leaves a
  // file the next opening refuses (and rebuilds).
  struct KillPoint {
    int write;
    bool may_refuse;
  };
  platform::FaultySeam faults;
  for (const KillPoint& k : {KillPoint{1, false}, KillPoint{2, true}}) {
    SCOPED_TRACE(k.write);
    spit(original);
    {
      platform::ScopedFileSeam guard(faults);
      auto ix = IndexFile::open(path_, layout_);
      faults.arm(platform::FaultySeam::Fault::kFailWrite, k.write);
      EXPECT_THROW(ix->rebuild(source()), DiskFull);
      faults.disarm();
    }
    if (k.may_refuse) {
      try {
        const Entries got = entries(*IndexFile::open(path_, layout_));
        EXPECT_TRUE(got == before || got == after);
      } catch (const IndexCorrupted&) {
      }
    } else {
      const Entries got = entries(*IndexFile::open(path_, layout_));
      EXPECT_TRUE(got == before || got == after);
    }
  }
}

TEST_F(IndexFileTest, BadKeysAreReportedBeforeAnyFileIsWritten) {
  add_record("a", 1);
  EXPECT_THROW(IndexFile::create(path_, "upper(ALFDNR)", layout_, source()), KeyExprError);
  EXPECT_THROW(IndexFile::create(path_, "''", layout_, source()), ZeroLengthKey);
  EXPECT_FALSE(fs::exists(path_));
}

}  // namespace
}  // namespace orvex::store
