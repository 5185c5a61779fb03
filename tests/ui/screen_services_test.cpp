#include "ui/screen_services.h"

#include <gtest/gtest.h>

#include "support/script_driver.h"
#include "ui/console.h"
#include "ui/frontend.h"
#include "ui/vscreen.h"

namespace orvex::ui {
namespace {

class ScreenServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::reset_ui();
    reset_screen_services();
  }
  void TearDown() override { reset_screen_services(); }
};

TEST_F(ScreenServicesTest, ColourTextsParseAndQuery) {
  struct Case {
    const char* before;  // setting in force first
    const char* set;
    const char* query;
  };
  const Case cases[] = {
      {"", "W/B,GR+/GR", "W/B,GR+/GR,N/N,N/N,N/W"},
      {"", "w/b,gr+/gr,n,n,w/n", "W/B,GR+/GR,N/N,N/N,W/N"},
      {"", "n+/n", "N+/N,N/W,N/N,N/N,N/W"},
      {"", "gb/b", "BG/B,N/W,N/N,N/N,N/W"},         // letters of one colour in any order
      {"", " rb / r* ", "RB/R*,N/W,N/N,N/N,N/W"},   // blanks ignored, bright background
      {"", "bg", "BG/N,N/W,N/N,N/N,N/W"},           // no slash: on black
      {"w/b,gr+/gr", "gr+/r", "GR+/R,GR+/GR,N/N,N/N,N/W"},  // one part: standard only
      {"w/b,gr+/gr", ",w+/n", "W/B,W+/N,N/N,N/N,N/W"},      // empty part keeps
      {"w/b,gr+/gr", "", "W/N,N/W,N/N,N/N,N/W"},            // empty text: default
      {"", "n/w,gr+/gr,n,n,w/n,r/g", "N/W,GR+/GR,N/N,N/N,W/N"},  // a sixth part is ignored
  };
  for (const Case& c : cases) {
    reset_screen_services();
    set_color(c.before);
    set_color(c.set);
    EXPECT_EQ(color_query(), c.query) << c.set;
  }
}

TEST_F(ScreenServicesTest, AttributesOfTheProgramsColours) {
  struct Case {
    const char* part;
    uint8_t attr;
  };
  const Case cases[] = {{"w/b", 0x17}, {"gr+/gr", 0x6E}, {"n+/n", 0x08}, {"w+/r", 0x4F},
                        {"bg/b", 0x13}, {"N/W", 0x70},   {"gr+/b", 0x1E}, {"w/n*", 0x87},
                        {"15/1", 0x1F},  {"x/b", 0x10}};
  for (const Case& c : cases) EXPECT_EQ(parse_color_part(c.part), c.attr) << c.part;

  set_color("w/b,gr+/gr");
  EXPECT_EQ(standard_attr(), 0x17);
  EXPECT_EQ(enhanced_attr(), 0x6E);
}

TEST_F(ScreenServicesTest, SetColourReturnsThePreviousSettingForRestoring) {
  set_color("n/w,gr+/gr");
  const std::string old = set_color("gr+/r,w+/n");
  EXPECT_EQ(old, "N/W,GR+/GR,N/N,N/N,N/W");
  EXPECT_EQ(standard_attr(), 0x4E);
  set_color(old);
  EXPECT_EQ(color_query(), "N/W,GR+/GR,N/N,N/N,N/W");
  // The frame drawing takes the standard background apart: between the first
  // "/" and the first ",".
  const std::string q = color_query();
  EXPECT_EQ(q.substr(q.find('/') + 1, q.find(',') - q.find('/') - 1), "W");
}

TEST_F(ScreenServicesTest, WriteAtUsesStandardColourAndLeavesCursorAfterText) {
  set_color("w/b,gr+/gr");
  write_at(3, 10, "Abies");
  EXPECT_EQ(testsupport::ScriptDriver::text(3, 10, 5), "Abies");
  EXPECT_EQ(screen().at(3, 10).attr, 0x17);
  EXPECT_EQ(cursor_row(), 3);
  EXPECT_EQ(cursor_col(), 15);

  write_at_enhanced(4, 0, "x");
  EXPECT_EQ(screen().at(4, 0).attr, 0x6E);
  write_at_attr(4, 1, "y", 0x4F);
  EXPECT_EQ(screen().at(4, 1).attr, 0x4F);

  // Cut at the right edge; the cursor stops just past it.
  write_at(5, 77, "abcdef");
  EXPECT_EQ(testsupport::ScriptDriver::text(5, 77, 3), "abc");
  EXPECT_EQ(screen().at(6, 0).ch, ' ');
  EXPECT_EQ(cursor_col(), 80);
}

TEST_F(ScreenServicesTest, BoxesAndLines) {
  set_color("w/b");
  write_at(2, 2, "inside");
  box(1, 1, 3, 8);
  auto row = [](int r, int c, int n) { return testsupport::ScriptDriver::text(r, c, n); };
  EXPECT_EQ(row(1, 1, 8), "┌──────┐");
  EXPECT_EQ(row(2, 1, 8), "│inside│");  // the inside is not cleared
  EXPECT_EQ(row(3, 1, 8), "└──────┘");
  EXPECT_EQ(screen().at(1, 1).attr, 0x17);

  box(5, 4, 8, 4);  // equal columns: a vertical line
  for (int r = 5; r <= 8; ++r) EXPECT_EQ(screen().at(r, 4).ch, 179);
  box(10, 0, 10, 3);  // equal rows: a horizontal line
  EXPECT_EQ(row(10, 0, 5), "──── ");

  double_box(12, 0, 14, 2);
  EXPECT_EQ(row(12, 0, 3), "╔═╗");
  EXPECT_EQ(row(13, 0, 3), "║ ║");
  EXPECT_EQ(row(14, 0, 3), "╚═╝");

  // Frames reaching past the screen are clipped, not refused.
  box(23, 75, 26, 85);
  EXPECT_EQ(row(23, 75, 5), "┌────");
  EXPECT_EQ(screen().at(24, 75).ch, 179);
}

TEST_F(ScreenServicesTest, ClearFillsWithBlanksInStandardColour) {
  write_at(0, 0, "xxxxx");
  write_at(1, 0, "xxxxx");
  set_color("gr+/r");
  clear_region(0, 1, 1, 3);
  EXPECT_EQ(testsupport::ScriptDriver::text(0, 0, 5), "x   x");
  EXPECT_EQ(testsupport::ScriptDriver::text(1, 0, 5), "x   x");
  EXPECT_EQ(screen().at(1, 3).attr, 0x4E);
  EXPECT_EQ(screen().at(1, 4).attr, 0x07);

  clear_screen();
  EXPECT_EQ(screen().at(24, 79), (Cell{' ', 0x4E}));
  EXPECT_EQ(screen().at(0, 0), (Cell{' ', 0x4E}));
}

TEST_F(ScreenServicesTest, SaveAndRestoreScreenAndRegions) {
  set_color("w/b");
  write_at(0, 0, "abc");
  save_screen();
  const std::string region = save_region(0, 0, 1, 2);
  ASSERT_EQ(region.size(), 12u);  // 2 rows x 3 cells x 2 bytes
  // Characters at the odd 1-based positions, attributes after them.
  EXPECT_EQ(region.substr(0, 6), std::string("a\x17" "b\x17" "c\x17"));
  EXPECT_EQ(region[6], ' ');
  EXPECT_EQ(region[7], 0x07);

  set_color("gr+/r");
  clear_screen();
  restore_region(5, 10, 6, 12, region);  // anywhere, same size
  EXPECT_EQ(testsupport::ScriptDriver::text(5, 10, 3), "abc");
  EXPECT_EQ(screen().at(5, 10).attr, 0x17);
  EXPECT_EQ(screen().at(6, 10).attr, 0x07);

  restore_screen();
  EXPECT_EQ(testsupport::ScriptDriver::text(0, 0, 3), "abc");
  EXPECT_EQ(screen().at(5, 10), (Cell{' ', 0x07}));

  // A save overwrites the one buffer.
  write_at(0, 0, "xyz");
  save_screen();
  clear_screen();
  restore_screen();
  EXPECT_EQ(testsupport::ScriptDriver::text(0, 0, 3), "xyz");

  // A short text restores only as far as it reaches.
  restore_region(2, 0, 2, 3, std::string("q\x17r", 3));
  EXPECT_EQ(testsupport::ScriptDriver::text(2, 0, 2), "q ");
}

struct ToneFrontend : Frontend {
  std::vector<Tone> tones;
  void present(const VirtualScreen&) override {}
  int wait_key() override { throw NoMoreKeys{}; }
  void tone(int f, int t) override { tones.push_back({f, t}); }
};

TEST_F(ScreenServicesTest, TonesAreRecordedAndForwarded) {
  Frontend* before = frontend();
  ToneFrontend fe;
  set_frontend(&fe);
  tone(380, 1);
  tone(80, 1);
  set_frontend(before);
  tone(2000, 2);  // no front end: only recorded
  ASSERT_EQ(screen().tones().size(), 3u);
  EXPECT_EQ(screen().tones()[0].frequency, 380);
  EXPECT_EQ(screen().tones()[2].ticks, 2);
  ASSERT_EQ(fe.tones.size(), 2u);
  EXPECT_EQ(fe.tones[1].frequency, 80);
}

// The cursor as the front end sees it, and where the next console output
// lands: at the place set, and after a write, on the cell behind it.
TEST_F(ScreenServicesTest, Cursor) {
  cursor_on(false);
  EXPECT_FALSE(screen().cursor_visible());
  set_cursor(23, 4);
  EXPECT_EQ(screen().cursor_row(), 23);
  EXPECT_EQ(screen().cursor_col(), 4);
  con_write("ab");
  EXPECT_EQ(testsupport::ScriptDriver::text(23, 3, 4), " ab ");
  EXPECT_EQ(cursor_row(), 23);
  EXPECT_EQ(cursor_col(), 6);
  write_at(5, 70, "0123456789");  // to the right edge
  EXPECT_EQ(cursor_row(), 5);
  EXPECT_EQ(cursor_col(), 80);
  cursor_on(true);
  EXPECT_TRUE(screen().cursor_visible());
  EXPECT_TRUE(cursor_is_on());
}

}  // namespace
}  // namespace orvex::ui
