// The browse's row source over a work area: visible records in the
// controlling order, field texts as stored, moves that stop on the first and
// last row and say how far they got, and the way back from a record deleted
// under the browse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/area_rows.h"
#include "store/errors.h"
#include "store/work_areas.h"
#include "support/program_fixture.h"
#include "ui/browse.h"
#include "ui/keyboard.h"

namespace orvex {
namespace {

using testsupport::ProgramFixture;
using testsupport::ScriptDriver;

class AreaRowsTest : public ProgramFixture {
 protected:
  // Records 1..6 named f e d c b a, record 2 (e) and 5 (b) deleted, ordered
  // by name: a c d f visible.
  void SetUp() override {
    ProgramFixture::SetUp();
    w_.select(1);
    w_.create(work_dir() + "/ROWS.DBF", {{"NAME", 'C', 6, 0}, {"MENGE", 'N', 7, 2}});
    store::Area& a = w_.current();
    const char* names[] = {"f", "e", "d", "c", "b", "a"};
    for (int i = 0; i < 6; ++i) {
      a.append_blank();
      a.replace("NAME", names[i]);
      a.replace("MENGE", 1.5 * i);
    }
    for (uint32_t r : {2u, 5u}) {
      a.go_to(r);
      a.delete_record();
    }
    a.create_index("upper(NAME)", work_dir() + "/ROWS.NTX");
  }
  void TearDown() override {
    w_.close_all();
    ProgramFixture::TearDown();
  }

  store::Area& area() { return w_.area(1); }
  std::string name() { return area().eof() ? "<eof>" : area().get("NAME").substr(0, 1); }

  store::WorkAreas w_;
};

TEST_F(AreaRowsTest, ColumnsAreFieldsAsStored) {
  frame::AreaRows rows(area());
  EXPECT_EQ(rows.all_columns(), (std::vector<std::string>{"NAME", "MENGE"}));
  EXPECT_EQ(rows.prepare_columns({"menge", "Name", "MENGE"}), (std::vector<int>{7, 6, 7}));
  rows.go_top();
  EXPECT_EQ(rows.row_texts(), (std::vector<std::string>{"   7.50", "a     ", "   7.50"}));
  EXPECT_THROW(rows.prepare_columns({"NAME", "NOSUCH"}), store::UnknownField);
}

// Each step: operation, its result, the row then current.
TEST_F(AreaRowsTest, MovesInTheControllingOrder) {
  frame::AreaRows rows(area());
  struct Step {
    const char* what;
    long n;
    long moved;
    const char* at;
  };
  rows.go_top();
  EXPECT_EQ(name(), "a");
  for (const Step& s : std::vector<Step>{
           {"skip", 1, 1, "c"},
           {"skip", 2, 2, "f"},
           {"skip", 1, 0, "f"},   // stops on the last row
           {"skip", -10, -3, "a"},  // and on the first
           {"skip", -1, 0, "a"},
           {"skip", 10, 3, "f"},
       }) {
    EXPECT_EQ(rows.skip(s.n), s.moved) << s.what << " " << s.n;
    EXPECT_EQ(name(), s.at) << s.what << " " << s.n;
    EXPECT_TRUE(rows.valid());
  }
  rows.go_bottom();
  EXPECT_EQ(name(), "f");

  // Bookmarks are record numbers; past the end is count + 1.
  rows.go_top();
  EXPECT_EQ(rows.position(), 6u);
  area().skip(10);
  EXPECT_FALSE(rows.valid());
  EXPECT_EQ(rows.position(), 7u);
  EXPECT_EQ(rows.skip(-1), -1);
  EXPECT_EQ(name(), "f");
  rows.go_to(4);
  EXPECT_EQ(name(), "c");
  rows.go_to(7);
  EXPECT_FALSE(rows.valid());
  EXPECT_EQ(rows.skip(1), 0);
}

TEST_F(AreaRowsTest, RecordDeletedUnderTheBrowse) {
  frame::AreaRows rows(area());
  rows.go_top();
  rows.skip(1);  // c
  area().delete_record();
  EXPECT_FALSE(rows.valid());
  EXPECT_FALSE(rows.empty());
  EXPECT_EQ(area().recno(), 4u);  // empty() put the pointer back
  EXPECT_EQ(rows.skip(1), 1);
  EXPECT_EQ(name(), "d");

  // The last row deleted: no row follows, the one before is one step back.
  rows.go_bottom();
  area().delete_record();
  EXPECT_EQ(rows.skip(1), 0);
  EXPECT_FALSE(rows.valid());
  rows.go_to(1);
  EXPECT_EQ(rows.skip(-1), -1);
  EXPECT_EQ(name(), "d");

  for (uint32_t r : {3u, 6u}) {
    area().go_to(r);
    area().delete_record();
  }
  EXPECT_TRUE(rows.empty());
}

// A browse over the area shows the visible rows in order and leaves the
// area on the row that was current when the callback ended it.
TEST_F(AreaRowsTest, BrowseWalksTheArea) {
  frame::AreaRows rows(area());
  rows.go_top();
  ui::BrowseOptions options;
  options.columns = {"NAME", "MENGE"};
  options.headings = std::vector<std::string>{};
  std::string seen;
  options.callback = [&](int mode, int) {
    if (mode != ui::kBrowseKey) return ui::kBrowseContinue;
    seen = name();
    return ui::kBrowseEnd;
  };
  ScriptDriver driver("{Down}{Down}{Enter}");
  ASSERT_TRUE(driver.run([&] { ui::browse(rows, 2, 0, 10, 40, options); }));
  EXPECT_EQ(seen, "d");
  EXPECT_EQ(ScriptDriver::text(2, 0, 14), "a         7.50");
  EXPECT_EQ(ScriptDriver::text(3, 0, 14), "c         4.50");
  EXPECT_EQ(ScriptDriver::text(4, 0, 14), "d         3.00");
  EXPECT_EQ(ScriptDriver::text(5, 0, 14), "f         0.00");
  EXPECT_EQ(ScriptDriver::text(6, 0, 14), std::string(14, ' '));
}

}  // namespace
}  // namespace orvex
