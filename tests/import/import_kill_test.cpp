// Killing an import: a child process opens the file set and runs an import
// through a file seam that ends the process at its n-th write (whole or
// torn) into the file set's directory, for every n until an import runs
// through.  After each kill the parent opens the set again and checks that
// it holds exactly what it held before the import or everything the import
// brings, never a part of it, and that an outside dBase reader reads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "import/import_fixture.h"
#include "platform/file_seam_faults.h"
#include "support/kill_points.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using platform::FaultySeam;
using testsupport::ImportFixture;
using testsupport::ReleveRow;
using testsupport::StoredLine;

// What the parent compares: relevés, lines and the internal list as the
// opening leaves them.
struct SetState {
  std::vector<ReleveRow> releves;
  std::vector<StoredLine> lines;
  std::map<std::string, int> internal;
  bool operator==(const SetState&) const = default;
};

struct ImportKind {
  const char* what;
  std::function<void()> source;  // writes the source beside the set
  std::string keys;
  void (*run)();
};

class ImportKillTest : public ImportFixture {
 protected:
  SetState state() {
    open_set();
    SetState s{releve_rows(), visible_lines(), internal_list()};
    frame::db().close_all();
    return s;
  }

  // Child: the set opened through the seam, the import run with the fault
  // armed at the n-th write into the set's directory (0: not armed).
  int import_killed(const ImportKind& k, int n, std::size_t partial) {
    FaultySeam seam;
    platform::ScopedFileSeam use(seam);
    open_set();
    frame::DECKSTR();
    seam.set_path_filter(work_dir() + "/");
    seam.set_partial_bytes(partial);
    if (n > 0) seam.arm(FaultySeam::Fault::kExitOnWrite, n);
    testsupport::ScriptDriver driver(k.keys);
    if (!driver.run(k.run)) return 4;
    return seam.fired() ? 5 : 0;
  }
};

TEST_F(ImportKillTest, KilledImportLeavesTheSetAsBeforeOrWhole) {
  const std::vector<ImportKind> kinds = {
      {"own format",
       [this] {
         make_other_set({"OTHER",
                           {{"OTHRA001", "OTHRA001 Erste", "x", 2}, {"OTHRA002", "OTHRA002 Zweite", "", 1}},
                           {{"OTHRA002", 1, "Hedera helix", "F", "3"},
                            {"OTHRA001", 1, "Poa annua", "F", "2a"},
                            {"OTHRA001", 2, "Fagus sylvatica", "A", "4"}},
                           {"Fagus sylvatica", "Hedera helix", "Poa annua"},
                           "ABK",
                           "",
                           40});
       },
       "{Enter}j", [] { import::IMPORTO5(); }},
      {"predecessor",
       [this] {
         write_table(Writer::kEngine, work_dir() + "/AUF1.AUF", predecessor_fields(),
                     predecessor_rows({{"7", "Acer", "campestre", "B", "1"},
                                       {"7", "Hedera", "helix", "K", "+"},
                                       {"8", "Sorbus", "aria", "K", "r"}}));
       },
       "{Enter}{Enter}ABCD{Enter}{Enter}{Enter}{Down}{Down}{Down}{Down}{Down}{Enter}",
       [] { import::IMPORTO4(); }},
      {"delimited text",
       [this] {
         std::ofstream(work_dir() + "/matrix.csv") << "\"\",\"\",1,2\n\"Poa annua\",F,1,2\n"
                                                       "\"Urtica dioica\",F,,+\n";
       },
       "m{Enter}{Enter}", [] { import::IMPORTCSV(); }},
  };
  const std::vector<std::pair<const char*, std::size_t>> kills = {{"at a write", 0},
                                                                  {"in the middle of a write", 5}};
  for (const ImportKind& k : kinds) {
    SCOPED_TRACE(k.what);
    make_target();
    k.source();
    frame::db().close_all();
    const testsupport::DirectorySnapshot snapshot(work_dir(), root() + "/snapshot");
    auto restore = [&] {
      frame::reset_program_state();
      snapshot.restore();
    };
    const SetState before = state();
    restore();
    ASSERT_EQ(testsupport::exit_code_in_child([&] { return import_killed(k, 0, 0); }), 0);
    const SetState after = state();
    ASSERT_NE(after, before);

    for (const auto& [how, partial] : kills) {
      std::vector<std::string> copies;
      const testsupport::KillSeries series = testsupport::run_kill_series(
          std::string("killed ") + how, restore, [&](int n) { return import_killed(k, n, partial); },
          [&](int n, bool completed) {
            const SetState now = state();
            EXPECT_TRUE(now == before || now == after);
            if (n % 7 == 1) {
              copies.push_back(root() + "/read" + std::to_string(n) + ".dbf");
              fs::copy_file(table_path('D'), copies.back(), fs::copy_options::overwrite_existing);
            }
            return completed;
          });
      if (HasFailure()) return;
      EXPECT_EQ(testsupport::dbfread_problems(copies), "");
      EXPECT_TRUE(series.completed);
      EXPECT_GE(series.killed, 3);
    }
  }
}

}  // namespace
}  // namespace orvex
