// Record pointer traces, searches, changes with index upkeep, failures.

#include "platform/file_seam_faults.h"
#include "store_fixture.h"
#include "support/kill_points.h"
#include "support/other_workstation.h"

namespace orvex::store::testing {
namespace {

// One navigation step and the state it must leave.
struct Step {
  char op;  // T top, B bottom, S skip n, G goto n, K seek key
  long n;
  const char* key;
  uint32_t recno;
  bool eof, bof, found;
};

void run_trace(Area& a, const std::vector<Step>& steps) {
  int i = 0;
  for (const Step& s : steps) {
    switch (s.op) {
      case 'T': a.go_top(); break;
      case 'B': a.go_bottom(); break;
      case 'S': a.skip(s.n); break;
      case 'G': a.go_to(static_cast<uint32_t>(s.n)); break;
      case 'K': a.seek(s.key); break;
    }
    SCOPED_TRACE(::testing::Message() << "step " << i << " op " << s.op << " " << s.n << " "
                                      << (s.key ? s.key : ""));
    EXPECT_EQ(a.recno(), s.recno);
    EXPECT_EQ(a.eof(), s.eof);
    EXPECT_EQ(a.bof(), s.bof);
    if (s.op == 'K') {
      EXPECT_EQ(a.found(), s.found);
    }
    ++i;
  }
}

// Physical order: Quercus, Abies alba, Acer (deleted), Betula, Zea (deleted).
class Trace : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    make_names("arten.dbf", {{"Quercus", 1, false},
                             {"Abies alba", 2, false},
                             {"Acer", 3, true},
                             {"Betula", 4, false},
                             {"Zea", 5, true}});
  }
};

TEST_F(Trace, RecordOrderWithDeletedRecordsHidden) {
  run_trace(areas_.current(), {
      {'T', 0, nullptr, 1, false, false, false},
      {'S', 1, nullptr, 2, false, false, false},
      {'S', 1, nullptr, 4, false, false, false},   // passes over deleted 3
      {'S', 1, nullptr, 6, true, false, false},    // deleted 5 follows: EOF
      {'S', 1, nullptr, 6, true, false, false},    // stays at EOF
      {'S', -1, nullptr, 4, false, false, false},  // back from EOF: last visible
      {'B', 0, nullptr, 4, false, false, false},
      {'G', 3, nullptr, 3, false, false, false},   // goto reaches a deleted record
      {'S', 1, nullptr, 4, false, false, false},
      {'G', 0, nullptr, 6, true, false, false},
      {'G', 99, nullptr, 6, true, false, false},
      {'T', 0, nullptr, 1, false, false, false},
      {'S', -1, nullptr, 1, false, true, false},   // before the first: BOF, on record 1
      {'S', 0, nullptr, 1, false, false, false},
      {'S', 10, nullptr, 6, true, false, false},
      {'S', -10, nullptr, 1, false, true, false},
      {'S', 2, nullptr, 4, false, false, false},
  });
}

TEST_F(Trace, KeyOrderSearchesAndSoftSearch) {
  Area& a = areas_.current();
  a.create_index("upper(ARTNAME)", path("arten.ix"));
  // Order: ABIES ALBA(2) ACER(3, deleted) BETULA(4) QUERCUS(1) ZEA(5, deleted)
  run_trace(a, {
      {'T', 0, nullptr, 2, false, false, false},
      {'S', 1, nullptr, 4, false, false, false},
      {'S', 1, nullptr, 1, false, false, false},
      {'S', 1, nullptr, 6, true, false, false},
      {'S', -1, nullptr, 1, false, false, false},
      {'B', 0, nullptr, 1, false, false, false},
      {'S', -3, nullptr, 2, false, true, false},
      {'K', 0, "AB", 2, false, false, true},        // partial key
      {'K', 0, "ABIES ALBA", 2, false, false, true},
      {'K', 0, "QU", 1, false, false, true},
      {'K', 0, "AC", 4, false, false, false},       // ACER is deleted: next greater, not found
      {'K', 0, "ABC", 2, false, false, false},      // ABIES ALBA is the next greater key
      {'K', 0, "ZZ", 6, true, false, false},
      {'K', 0, "Z", 6, true, false, false},         // ZEA deleted, nothing after it
      {'K', 0, "", 2, false, false, true},
  });
  areas_.set_soft_seek(false);
  run_trace(a, {{'K', 0, "AC", 6, true, false, false}, {'K', 0, "BE", 4, false, false, true}});
  areas_.set_deleted_hidden(false);
  run_trace(a, {{'K', 0, "AC", 3, false, false, true}, {'B', 0, nullptr, 5, false, false, false}});
}

TEST_F(Trace, EmptyAndAllDeletedTables) {
  Area& a = areas_.current();
  for (uint32_t r = 1; r <= 5; ++r) {
    a.go_to(r);
    a.delete_record();
  }
  const std::vector<Step> nothing = {
      {'T', 0, nullptr, 6, true, true, false},
      {'B', 0, nullptr, 6, true, true, false},
      {'S', 1, nullptr, 6, true, false, false},
      {'S', -1, nullptr, 6, true, true, false},
  };
  run_trace(a, nothing);
  a.create_index("upper(ARTNAME)", path("arten.ix"));
  run_trace(a, nothing);
  run_trace(a, {{'K', 0, "A", 6, true, false, false}});
  a.zap();
  EXPECT_EQ(a.record_count(), 0u);
  run_trace(a, {{'T', 0, nullptr, 1, true, true, false}});
}

// Relevé lines ordered by code and number; free lines "########" first.
TEST_F(StoreTest, FreeLineSearchInReleveOrdering) {
  areas_.create(path("daten.o5d"), {{"AUFNCODE", 'C', 8, 0}, {"ALFDNR", 'N', 4, 0}});
  Area& a = areas_.current();
  auto add = [&](const char* code, int nr) {
    a.append_blank();
    a.replace("AUFNCODE", code);
    a.replace("ALFDNR", nr);
  };
  add("abcde002", 1);
  add("ABCDE001", 2);
  add("ABCDE001", 1);
  a.create_index("upper(AUFNCODE)+str(ALFDNR,4)", path("daten.ix"));
  EXPECT_FALSE(a.seek("########"));
  EXPECT_EQ(a.recno(), 3u);  // the first real line: ABCDE001 1
  EXPECT_TRUE(a.seek("ABCDE002"));  // stored in lower case, found by its upper-cased code
  EXPECT_EQ(a.recno(), 1u);
  // Freeing a line moves it to the front of the ordering.
  a.go_to(2);
  a.replace("AUFNCODE", "########");
  a.replace("ALFDNR", 0.0);
  EXPECT_TRUE(a.seek("########"));
  EXPECT_EQ(a.recno(), 2u);
  // All lines of a relevé by its code alone, in line order.
  EXPECT_TRUE(a.seek("ABCDE001"));
  EXPECT_EQ(a.recno(), 3u);
  a.skip();
  EXPECT_EQ(a.get("AUFNCODE"), "abcde002");
  // Only free lines left: no relevé finds a line.
  for (uint32_t r = 1; r <= 3; ++r) {
    a.go_to(r);
    a.replace("AUFNCODE", "########");
    a.replace("ALFDNR", 0.0);
  }
  EXPECT_FALSE(a.seek("ABCDE001"));
  EXPECT_TRUE(a.eof());
  EXPECT_TRUE(a.seek("########"));
}

TEST_F(StoreTest, IndexFollowsChangesAndSurvivesReopen) {
  make_names("arten.dbf", {{"Carex", 1, false}, {"Allium", 2, false}});
  Area& a = areas_.current();
  a.create_index("upper(ARTNAME)", path("arten.ix"));
  a.append_blank();
  a.replace("ARTNAME", "Bromus");
  a.go_top();
  a.replace("ARTNAME", "Zannichellia");  // Allium moves to the end
  a.skip();  // from its new place: nothing follows
  EXPECT_TRUE(a.eof());
  a.skip(-2);
  EXPECT_EQ(a.get("ARTNAME").substr(0, 5), "Carex");  // from the end: Zannichellia, then Carex
  a.go_top();
  std::string seen;
  for (; !a.eof(); a.skip()) seen += a.get("ARTNAME").substr(0, 2);
  EXPECT_EQ(seen, "BrCaZa");
  areas_.close_all();

  ASSERT_TRUE(areas_.use(path("arten.dbf")));
  areas_.open_indexes({path("arten.ix")});
  EXPECT_TRUE(a.seek("ZANN"));
  EXPECT_EQ(a.recno(), 2u);
  a.go_to(1);
  a.delete_record();
  a.pack();  // rebuilds the attached index over the renumbered records
  EXPECT_EQ(a.record_count(), 2u);
  EXPECT_TRUE(a.seek("BROMUS"));
  EXPECT_EQ(a.recno(), 2u);
  a.go_top();
  EXPECT_EQ(a.recno(), 2u);
}

TEST_F(StoreTest, ScansFromTopFromCurrentAndContinuing) {
  make_names("arten.dbf", {{"a", 5, false}, {"b", 7, true}, {"c", 7, false}, {"d", 7, false}});
  Area& a = areas_.current();
  auto seven = [](const Area& x) { return x.get_number("STET") == 7; };
  EXPECT_TRUE(a.scan(seven));
  EXPECT_EQ(a.recno(), 3u);  // the deleted second record is passed over
  EXPECT_TRUE(a.scan_rest(seven));
  EXPECT_EQ(a.recno(), 3u);
  EXPECT_TRUE(a.scan_continue(seven));
  EXPECT_EQ(a.recno(), 4u);
  EXPECT_FALSE(a.scan_continue(seven));
  EXPECT_TRUE(a.eof());
  EXPECT_FALSE(a.found());
}

TEST_F(StoreTest, ReplaceFormatsAndRefusesWhatDoesNotFit) {
  areas_.create(path("z.dbf"), {{"T", 'C', 4, 0}, {"N", 'N', 6, 2}, {"G", 'N', 3, 0}});
  Area& a = areas_.current();
  a.append_blank();
  EXPECT_EQ(a.record(), std::string(1 + 4 + 6 + 3, ' '));
  EXPECT_EQ(a.get_number("N"), 0);
  a.replace("T", "abcdef");
  EXPECT_EQ(a.get("T"), "abcd");
  a.replace("T", "x");
  EXPECT_EQ(a.get("T"), "x   ");
  struct Num {
    double v;
    const char* n62;  // in N(6,2); nullptr: overflow
  } const nums[] = {{0, "  0.00"}, {2.675, "  2.68"}, {-1.005, " -1.01"}, {999.994, "999.99"},
                    {999.995, nullptr}, {-99.99, "-99.99"}, {-100, nullptr}, {-0.001, "  0.00"}};
  for (const Num& n : nums) {
    a.replace("N", 1.0);
    if (n.n62) {
      a.replace("N", n.v);
      EXPECT_EQ(a.get("N"), n.n62) << n.v;
    } else {
      EXPECT_THROW(a.replace("N", n.v), FieldNumericOverflow) << n.v;
      EXPECT_EQ(a.get("N"), "  1.00");
    }
  }
  a.replace("G", std::string_view(" 42"));
  EXPECT_EQ(a.get("G"), " 42");
  a.replace("T", 12.0);
  EXPECT_EQ(a.get("T"), "12  ");
  EXPECT_THROW(a.replace("NIX", "x"), UnknownField);
  a.go_to(99);
  a.replace("T", "y");  // the phantom record past the end takes no change
  EXPECT_EQ(a.get("T"), "    ");
}

TEST_F(StoreTest, FieldsOfOtherAreasByLetter) {
  areas_.select(6);
  areas_.create(path("opt.dbf"), {{"DATEITITEL", 'C', 10, 0}});
  areas_.current().append_blank();
  areas_.select(2);
  areas_.replace("F->DATEITITEL", "Titel");
  EXPECT_EQ(areas_.get("f->DATEITITEL"), "Titel     ");
  EXPECT_THROW(areas_.get("DATEITITEL"), DatabaseRequired);
  EXPECT_THROW(areas_.current().go_top(), DatabaseRequired);
  EXPECT_THROW(areas_.current().append_blank(), DatabaseRequired);
}

TEST_F(StoreTest, SharedUseNeedsLocksAndExclusiveOperations) {
  make_names("log.dbf", {{"a", 1, false}, {"b", 2, false}});
  areas_.close_all();
  areas_.set_shared_open(true);
  ASSERT_TRUE(areas_.use(path("log.dbf")));
  areas_.select(2);
  ASSERT_TRUE(areas_.use(path("log.dbf")));  // shared twice, as two workstations
  Area& one = areas_.area(1);
  Area& two = areas_.area(2);
  EXPECT_THROW(one.replace("STET", 9.0), LockRequired);
  EXPECT_THROW(one.pack(), ExclusiveRequired);
  EXPECT_TRUE(one.lock_record());
  one.replace("STET", 9.0);
  two.go_to(1);
  EXPECT_FALSE(two.lock_record());
  EXPECT_FALSE(two.lock_file());
  two.skip();
  EXPECT_TRUE(two.lock_record());
  EXPECT_FALSE(one.lock_file());  // gives up its record lock, then meets two's
  two.unlock();
  EXPECT_TRUE(one.lock_file());
  EXPECT_EQ(two.get_number("STET"), 2);
  two.go_to(1);
  EXPECT_EQ(two.get_number("STET"), 9);  // shared reads are not cached
  one.unlock();
  two.append_blank();  // the new record is locked for its writer
  two.replace("ARTNAME", "neu");
  EXPECT_EQ(one.record_count(), 3u);
  // An exclusive open meets the shared ones.
  areas_.set_shared_open(false);
  areas_.select(3);
  EXPECT_FALSE(areas_.use(path("log.dbf")));
  EXPECT_TRUE(areas_.network_error());
}

// Opens in another process: the child holds the table (exclusive or with a
// lock) until the parent has tried.
TEST_F(StoreTest, LocksHoldAgainstAnotherProcess) {
  make_names("netz.dbf", {{"a", 1, false}});
  areas_.close_all();
  testsupport::OtherWorkstation other(path("netz.dbf"), testsupport::OtherWorkstation::kSharedLocked);
  ASSERT_EQ(other.state(), testsupport::OtherWorkstation::kLocked);
  EXPECT_EQ(areas_.dbuse(path("netz.dbf")), -2);  // exclusive meets the shared open
  areas_.set_shared_open(true);
  EXPECT_EQ(areas_.dbuse(path("netz.dbf")), 1);
  EXPECT_FALSE(areas_.current().lock_record());  // the child holds the file lock
  EXPECT_FALSE(areas_.current().lock_file());
  other.release();
  EXPECT_TRUE(areas_.current().lock_file());  // released with the child's open
}

TEST_F(StoreTest, FailedWritesLeaveAnOpenableTable) {
  make_names("t.dbf", {{"alt", 1, false}});
  areas_.close_all();
  platform::FaultySeam seam;
  platform::ScopedFileSeam guard(seam);
  ASSERT_TRUE(areas_.use(path("t.dbf")));
  Area& a = areas_.current();
  seam.arm(platform::FaultySeam::Fault::kFailWrite, 1);
  EXPECT_THROW(a.replace("ARTNAME", "neu"), DiskFull);
  seam.arm(platform::FaultySeam::Fault::kPartialWrite, 1, 5 /* EIO */);
  seam.set_partial_bytes(3);
  EXPECT_THROW(a.append_blank(), WriteError);
  areas_.close_all();
  ASSERT_TRUE(areas_.use(path("t.dbf")));
  EXPECT_EQ(a.record_count(), 1u);
  EXPECT_EQ(a.get("ARTNAME").substr(0, 3), "alt");

  // A crash in the middle of an append: the header still counts the old
  // records, so the table opens whole.
  areas_.close_all();
  EXPECT_EQ(testsupport::exit_code_in_child([&] {
              WorkAreas child;
              child.use(path("t.dbf"));
              seam.arm(platform::FaultySeam::Fault::kExitOnWrite, 1);
              seam.set_partial_bytes(7);
              child.current().append_blank();
              return 1;
            }),
            testsupport::kKilledExitCode);
  ASSERT_TRUE(areas_.use(path("t.dbf")));
  EXPECT_EQ(a.record_count(), 1u);
}

}  // namespace
}  // namespace orvex::store::testing
