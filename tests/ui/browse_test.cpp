#include "ui/browse.h"

#include <gtest/gtest.h>

#include <tuple>

#include "support/script_driver.h"
#include "ui/hot_keys.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/screen_services.h"

namespace orvex::ui {
namespace {

using testsupport::ScriptDriver;
using Row = VectorRowSource::Row;

constexpr uint8_t kStd = 0x17;  // w/b
constexpr uint8_t kEnh = 0x6E;  // gr+/gr

// Window rows 6-10 (five data rows without headings), columns 3-40.
constexpr int kTop = 6, kLeftCol = 3, kBottom = 10, kRightCol = 40;

class BrowseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::reset_ui();
    reset_screen_services();
    hot_keys().clear();
    set_color("w/b,gr+/gr");
  }
  void TearDown() override { hot_keys().clear(); }

  // Rows "R00".."Rnn" with a mark column and a count column.
  static VectorRowSource numbered(int n) {
    std::vector<Row> rows;
    for (int i = 0; i < n; ++i) {
      const std::string title = (i < 10 ? "R0" : "R") + std::to_string(i);
      rows.push_back({{" ", title, std::to_string(i * 10)}});
    }
    return VectorRowSource({"SEL", "TITEL", "N"}, std::move(rows));
  }

  static BrowseOptions plain(BrowseCallback cb = nullptr) {
    BrowseOptions o;
    o.callback = std::move(cb);
    o.headings = std::vector<std::string>{};  // no heading row
    return o;
  }
};

// What the callback saw: mode, the row index the source stood on, the screen
// row of the cursor (the current row's place in the window).
using Seen = std::tuple<int, size_t, int>;

struct Recorder {
  explicit Recorder(VectorRowSource& s) : src(s) {}
  VectorRowSource& src;
  std::vector<Seen> seen;
  bool with_idle = false;
  int operator()(int mode, int) {
    if (mode != kBrowseIdle || with_idle) seen.emplace_back(mode, src.index(), cursor_row());
    if (mode == kBrowseKey && keyboard().last_key() == key::kEsc) return kBrowseEnd;
    return kBrowseContinue;
  }
};

// A table without visible rows: the callback hears of it at once, before
// any typed-ahead key is read; keys then go to the callback, cursor keys
// having nothing to move.
TEST_F(BrowseTest, EmptyTable) {
  struct Case {
    const char* what;
    std::vector<Row> rows;
    int end_at;  // the callback ends the browse at the first call of this mode
    std::vector<int> modes;
    size_t keys_left;
    int last_key;
  };
  const Case cases[] = {
      {"only deleted rows, ended at once", {{{"weg"}, true}, {{"auch weg"}, true}}, kBrowseEmpty,
       {kBrowseEmpty}, 2, 0},
      {"no rows, a letter typed", {}, kBrowseKey, {kBrowseEmpty, kBrowseKey}, 0, 'n'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::reset_ui();
    VectorRowSource src({"A"}, c.rows);
    std::vector<int> modes;
    keyboard().stuff({key::kDown, c.last_key ? c.last_key : key::kEnter});
    browse(src, kTop, kLeftCol, kBottom, kRightCol, plain([&](int mode, int) {
             modes.push_back(mode);
             return mode == c.end_at ? kBrowseEnd : kBrowseContinue;
           }));
    EXPECT_EQ(modes, c.modes);
    EXPECT_EQ(keyboard().buffered(), c.keys_left);
    EXPECT_EQ(keyboard().last_key(), c.last_key);
    EXPECT_EQ(ScriptDriver::text(kTop, kLeftCol, 10), "          ");
  }
}

TEST_F(BrowseTest, ShowsVisibleRowsWithTheCurrentCellEnhanced) {
  VectorRowSource src = numbered(4);
  src.rows()[1].deleted = true;
  keyboard().stuff({key::kDown, key::kRight, key::kEsc});
  browse(src, kTop, kLeftCol, kBottom, kRightCol, plain());
  EXPECT_EQ(ScriptDriver::text(6, 3, 12), "  R00 0     ");
  EXPECT_EQ(ScriptDriver::text(7, 3, 12), "  R02 20    ");
  EXPECT_EQ(ScriptDriver::text(8, 3, 12), "  R03 30    ");
  EXPECT_EQ(ScriptDriver::text(9, 3, 12), "            ");
  // Current row R02, current column TITEL (columns 5-7).
  EXPECT_EQ(ScriptDriver::attr(7, 3), kStd);
  EXPECT_EQ(ScriptDriver::attr(7, 4), kStd);
  EXPECT_EQ(ScriptDriver::attr(7, 5), kEnh);
  EXPECT_EQ(ScriptDriver::attr(7, 7), kEnh);
  EXPECT_EQ(ScriptDriver::attr(7, 8), kStd);
  EXPECT_EQ(ScriptDriver::attr(6, 5), kStd);
  EXPECT_EQ(src.index(), 2u);
}

TEST_F(BrowseTest, RowMovementsAndEndHits) {
  struct Case {
    const char* what;
    size_t start;  // index the source stands on when the browse begins
    std::vector<int> keys;
    std::vector<Seen> expected;  // the final Esc included
  };
  using namespace key;
  const Case cases[] = {
      {"up on the first row hits the top", 0, {kUp, kEsc},
       {{kBrowseTopHit, 0, 6}, {kBrowseKey, 0, 6}}},
      {"down moves the highlight, then scrolls", 0, {kDown, kDown, kDown, kDown, kDown, kDown, kEsc},
       {{kBrowseKey, 6, 10}}},
      {"down on the last row hits the bottom", 0, {kCtrlPgDn, kDown, kEsc},
       {{kBrowseBottomHit, 11, 10}, {kBrowseKey, 11, 10}}},
      {"start row shown first; up n, down n puts it on row n", 7, {kUp, kUp, kUp, kDown, kDown, kDown, kEsc},
       {{kBrowseKey, 7, 9}}},
      {"up past the top on the way reports the hit", 1, {kUp, kUp, kDown, kDown, kEsc},
       {{kBrowseTopHit, 0, 6}, {kBrowseKey, 2, 8}}},
      {"pgdn keeps the row while a whole page follows", 0, {kDown, kPgDn, kEsc},
       {{kBrowseKey, 6, 7}}},
      {"a short pgdn ends on the last row at the bottom", 0, {kPgDn, kPgDn, kPgDn, kEsc},
       {{kBrowseKey, 11, 10}}},
      {"pgdn on the last row hits the bottom", 11, {kPgDn, kEsc},
       {{kBrowseBottomHit, 11, 6}, {kBrowseKey, 11, 6}}},
      {"pgup to the first row", 8, {kPgUp, kPgUp, kEsc}, {{kBrowseKey, 0, 6}}},
      {"pgup on the first row hits the top", 0, {kPgUp, kEsc},
       {{kBrowseTopHit, 0, 6}, {kBrowseKey, 0, 6}}},
      {"ctrl-pgup", 9, {kCtrlPgUp, kEsc}, {{kBrowseKey, 0, 6}}},
      {"past the end starts on the last row", 12, {kEsc}, {{kBrowseKey, 11, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VectorRowSource src = numbered(12);
    src.set_index(c.start);
    Recorder rec{src};
    keyboard().stuff(c.keys);
    browse(src, kTop, kLeftCol, kBottom, kRightCol, plain(std::ref(rec)));
    EXPECT_EQ(rec.seen, c.expected);
  }
}

TEST_F(BrowseTest, StartsOnTheGivenColumnAndWindowRow) {
  struct Case {
    size_t start;
    int start_row;
    int expected_row;  // screen row of the current row
  };
  // The third row when two rows precede the current one; fewer above move it up.
  for (const Case& c : {Case{5, 2, 8}, Case{1, 2, 7}, Case{0, 2, 6}, Case{5, 99, 10}}) {
    SCOPED_TRACE(c.start);
    VectorRowSource src = numbered(12);
    src.set_index(c.start);
    Recorder rec{src};
    BrowseOptions o = plain(std::ref(rec));
    o.start_row = c.start_row;
    o.start_column = 2;
    keyboard().stuff({key::kEsc});
    browse(src, kTop, kLeftCol, kBottom, kRightCol, o);
    EXPECT_EQ(rec.seen, (std::vector<Seen>{{kBrowseKey, c.start, c.expected_row}}));
    EXPECT_EQ(cursor_col(), 5);  // the TITEL column
    EXPECT_EQ(ScriptDriver::attr(c.expected_row, 5), kEnh);
  }
}

TEST_F(BrowseTest, DeletedRowsAreSkipped) {
  VectorRowSource src = numbered(6);
  src.rows()[0].deleted = src.rows()[2].deleted = src.rows()[5].deleted = true;
  src.set_index(0);  // a hidden row: the browse starts on the next visible one
  Recorder rec{src};
  keyboard().stuff({key::kDown, key::kDown, key::kDown, key::kUp, key::kUp, key::kUp, key::kEsc});
  browse(src, kTop, kLeftCol, kBottom, kRightCol, plain(std::ref(rec)));
  const std::vector<Seen> expected = {
      {kBrowseBottomHit, 4, 8}, {kBrowseTopHit, 1, 6}, {kBrowseKey, 1, 6}};
  EXPECT_EQ(rec.seen, expected);
}

TEST_F(BrowseTest, CursorIsOnTheCurrentCellAtEveryCall) {
  // The relevé list takes its screen row from the cursor after drawing its
  // side panel at the previous call.
  VectorRowSource src = numbered(12);
  std::vector<std::pair<int, int>> at;
  keyboard().stuff({key::kDown, key::kRight, 'x', 'y'});
  browse(src, kTop, kLeftCol, kBottom, kRightCol, plain([&](int mode, int) {
           at.emplace_back(cursor_row(), cursor_col());
           write_at(22, 63, "D:12/C:40/212");
           if (mode == kBrowseIdle) keyboard().stuff({'y'});
           return mode == kBrowseKey && keyboard().last_key() == 'y' ? kBrowseEnd : kBrowseContinue;
         }));
  EXPECT_EQ(at, (std::vector<std::pair<int, int>>{{7, 5}, {7, 5}}));
}

// The idle call comes before the browse waits for a key: once after keys
// typed ahead are used up (a key the callback stuffs then is taken without
// another idle call), and before each key typed while it waits.
TEST_F(BrowseTest, IdleBeforeWaitingForAKey) {
  struct Case {
    const char* what;
    int rows;
    std::vector<int> typed_ahead;
    const char* typed_while_waiting;
    bool stuff_at_first_idle;
    std::vector<Seen> expected;
  };
  const Case cases[] = {
      {"typed ahead", 12, {key::kDown, key::kDown}, "", true, {{kBrowseIdle, 2, 8}, {kBrowseKey, 2, 8}}},
      {"typed while waiting", 3, {}, "{Down}{Down}{Esc}", false,
       {{kBrowseIdle, 0, 6}, {kBrowseIdle, 1, 7}, {kBrowseIdle, 2, 8}, {kBrowseKey, 2, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::reset_ui();
    VectorRowSource src = numbered(c.rows);
    std::vector<Seen> seen;
    int idles = 0;
    keyboard().stuff(c.typed_ahead);
    ScriptDriver keys(c.typed_while_waiting);
    EXPECT_TRUE(keys.run([&] {
      browse(src, kTop, kLeftCol, kBottom, kRightCol, plain([&](int mode, int) {
               seen.emplace_back(mode, src.index(), cursor_row());
               if (mode == kBrowseIdle && ++idles == 1 && c.stuff_at_first_idle) keyboard().stuff({'x'});
               return mode == kBrowseKey ? kBrowseEnd : kBrowseContinue;
             }));
    }));
    EXPECT_EQ(seen, c.expected);
  }
}

TEST_F(BrowseTest, CallbackMovingThePointerIsFollowed) {
  VectorRowSource src = numbered(12);
  keyboard().stuff({key::kDown, 'g', key::kEsc});
  std::vector<Seen> seen;
  browse(src, kTop, kLeftCol, kBottom, kRightCol, plain([&](int mode, int) {
           if (mode == kBrowseKey && keyboard().last_key() == 'g') {
             src.set_index(9);  // as "Gehe zu" positions the table
             return kBrowseContinue;
           }
           seen.emplace_back(mode, src.index(), cursor_row());
           return mode == kBrowseKey ? kBrowseEnd : kBrowseContinue;
         }));
  // The new row keeps the screen row of the old one.
  EXPECT_EQ(seen, (std::vector<Seen>{{kBrowseKey, 9, 7}}));
  EXPECT_EQ(ScriptDriver::text(7, 5, 3), "R09");
  EXPECT_EQ(ScriptDriver::attr(7, 3), kEnh);
  EXPECT_EQ(ScriptDriver::text(6, 5, 3), "R08");
}

// The callback deletes the current row and asks for a repaint: the next
// row takes its place, after the last one the row before it; when no row is
// left the callback hears of an empty table.
TEST_F(BrowseTest, RepaintAfterDeletingTheCurrentRow) {
  struct Case {
    const char* what;
    int rows;
    std::vector<int> keys;
    std::vector<size_t> deleted;  // the current row at each Del
    std::vector<int> modes;       // every call but the idle ones
    const char* top_row;          // the window's first row from column 5, then blank rows
  };
  const Case cases[] = {
      {"R01, R02, R03 one after another", 4, {key::kDown, key::kDel, key::kDel, key::kDel, key::kEsc},
       {1, 2, 3}, {kBrowseKey, kBrowseKey, kBrowseKey, kBrowseKey}, "R00"},
      {"the only row", 1, {key::kDel, key::kEsc}, {0}, {kBrowseKey, kBrowseEmpty, kBrowseKey}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::reset_ui();
    VectorRowSource src = numbered(c.rows);
    keyboard().stuff(c.keys);
    std::vector<size_t> deleted;
    std::vector<int> modes;
    browse(src, kTop, kLeftCol, kBottom, kRightCol, plain([&](int mode, int) {
             if (mode != kBrowseIdle) modes.push_back(mode);
             if (mode == kBrowseKey && keyboard().last_key() == key::kDel) {
               deleted.push_back(src.index());
               src.rows()[src.index()].deleted = true;
               return kBrowseRepaint;
             }
             return mode == kBrowseKey ? kBrowseEnd : kBrowseContinue;
           }));
    EXPECT_EQ(deleted, c.deleted);
    EXPECT_EQ(modes, c.modes);
    const std::string top = c.top_row;
    if (!top.empty()) {
      EXPECT_EQ(ScriptDriver::text(kTop, 5, 3), top);
    }
    for (int r = top.empty() ? kTop : kTop + 1; r <= kBottom; ++r)
      EXPECT_EQ(ScriptDriver::text(r, kLeftCol, 10), "          ") << r;
  }
}

TEST_F(BrowseTest, WithoutCallbackEnterAndEscEnd) {
  for (int end_key : {key::kEnter, key::kEsc}) {
    VectorRowSource src = numbered(3);
    keyboard().stuff({'q', key::kF1, key::kDown, end_key});
    browse(src, kTop, kLeftCol, kBottom, kRightCol, plain());
    EXPECT_EQ(keyboard().last_key(), end_key);
    EXPECT_EQ(src.index(), 1u);
  }
}

TEST_F(BrowseTest, HotKeysRunInsteadOfBeingProcessed) {
  VectorRowSource src = numbered(3);
  int runs = 0;
  hot_keys().bind('h', [&] { ++runs; });
  Recorder rec{src};
  keyboard().stuff({'h', key::kEsc});
  browse(src, kTop, kLeftCol, kBottom, kRightCol, plain(std::ref(rec)));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(rec.seen, (std::vector<Seen>{{kBrowseKey, 0, 6}}));
}

TEST_F(BrowseTest, HeadingsAndSeparators) {
  VectorRowSource src = numbered(2);
  BrowseOptions o;
  o.columns = {"TITEL", "N"};
  o.heading_separator = "\xCD\xD1\xCD";  // the middle character marks the gap
  o.footing_separator = "\xC4";          // ─
  keyboard().stuff({key::kEsc});
  browse(src, 2, 3, 8, 20, o);
  // Absent headings show the expressions; a column is as wide as the wider
  // of heading and value.
  EXPECT_EQ(ScriptDriver::text(2, 3, 10), "TITEL N   ");
  EXPECT_EQ(ScriptDriver::text(3, 3, 18), "═════╤════════════");
  EXPECT_EQ(ScriptDriver::text(4, 3, 8), "R00   0 ");
  EXPECT_EQ(ScriptDriver::text(8, 3, 18), "──────────────────");

  o.headings = std::vector<std::string>{"Titel"};  // a missing heading is blank
  o.heading_separator.clear();
  keyboard().stuff({key::kEsc});
  browse(src, 2, 3, 8, 20, o);
  EXPECT_EQ(ScriptDriver::text(2, 3, 10), "Titel     ");
  EXPECT_EQ(ScriptDriver::text(3, 3, 8), "R00   0 ");
}

TEST_F(BrowseTest, ColumnsMoveAndPanInANarrowWindow) {
  // Three 5-wide columns in an 11-wide window: two fit.
  VectorRowSource src({"A", "B", "C"}, {{{"aaaaa", "bbbbb", "ccccc"}}});
  std::vector<int> columns;
  auto cb = [&](int mode, int column) {
    if (mode == kBrowseKey && keyboard().last_key() == '?') columns.push_back(column);
    return mode == kBrowseKey && keyboard().last_key() == key::kEsc ? kBrowseEnd : kBrowseContinue;
  };
  using namespace key;
  struct Case {
    const char* what;
    std::vector<int> keys;
    int column;
    const char* shown;
  };
  const Case cases[] = {
      {"start", {}, 1, "aaaaa bbbbb"},
      {"right into view", {kRight}, 2, "aaaaa bbbbb"},
      {"right scrolls", {kRight, kRight}, 3, "bbbbb ccccc"},
      {"right stops at the last", {kRight, kRight, kRight}, 3, "bbbbb ccccc"},
      {"left stops at the first", {kLeft}, 1, "aaaaa bbbbb"},
      {"ctrl-end, home", {kCtrlEnd, kHome}, 2, "bbbbb ccccc"},
      {"end", {kEnd}, 2, "aaaaa bbbbb"},
      {"ctrl-end, ctrl-home", {kCtrlEnd, kCtrlHome}, 1, "aaaaa bbbbb"},
      {"ctrl-right pans", {kCtrlRight}, 2, "bbbbb ccccc"},
      {"ctrl-right at the edge stays", {kCtrlRight, kCtrlRight}, 2, "bbbbb ccccc"},
      {"ctrl-left pans back keeping the column in view", {kCtrlEnd, kCtrlLeft}, 2, "aaaaa bbbbb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    columns.clear();
    std::vector<int> keys = c.keys;
    keys.push_back('?');
    keys.push_back(kEsc);
    keyboard().stuff(keys);
    BrowseOptions o = plain(cb);
    browse(src, kTop, 3, kBottom, 13, o);
    EXPECT_EQ(columns, std::vector<int>{c.column});
    EXPECT_EQ(ScriptDriver::text(kTop, 3, 11), c.shown);
  }

  // A column wider than the window is shown cut beside the one before it,
  // as the narrow relevé list shows mark and title.
  VectorRowSource wide({"SEL", "TITEL"}, {{{"x", "Aufnahme mit langem Titel"}}});
  clear_screen();
  keyboard().stuff({kRight, '?', kEsc});
  columns.clear();
  browse(wide, kTop, 3, kBottom, 11, plain(cb));
  EXPECT_EQ(columns, std::vector<int>{2});
  EXPECT_EQ(ScriptDriver::text(kTop, 3, 9), "x Aufnahm");
  EXPECT_EQ(ScriptDriver::attr(kTop, 3), kStd);
  EXPECT_EQ(ScriptDriver::attr(kTop, 11), kEnh);
  EXPECT_EQ(ScriptDriver::text(kTop, 12, 3), "   ");  // nothing past the window
}

}  // namespace
}  // namespace orvex::ui
