/*
 * Tests the dialog helpers drawn on the virtual screen: shadowed boxes, bevelled buttons, the
 * Ja/Nein and OK choices, the key legend on row 24, the progress gauge and the free-space line.
 * Keys are queued with keyboard().stuff before each dialog runs, and results are read back cell by
 * cell through ScriptDriver. SetUp resets the UI, dialog colours and free-space provider and turns
 * menu wrapping on, as the program runs; TearDown turns wrapping off again because it persists
 * between tests.
 */
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include "support/script_driver.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/screen_services.h"
#include "ui/vscreen.h"

namespace orvex::ui {
namespace {

using testsupport::ScriptDriver;

constexpr uint8_t kShadow = 0x08;   // n+/n
constexpr uint8_t kWarn = 0x4E;     // gr+/r
constexpr uint8_t kUnder = 0x1F;    // what the screen held before the box

class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::reset_ui();
    reset_screen_services();
    dialog_colors() = DialogColors{};
    set_menu_wrap(true);  // as the program runs
    set_free_space_provider(nullptr);
  }
  void TearDown() override {
    set_menu_wrap(false);
    set_free_space_provider(nullptr);
  }

  // Fills every cell with 'x' in kUnder, so a test can tell which cells a dialog touched and
  // whether the shadow kept the characters under it.
  static void fill_screen() { screen().fill(Cell{'x', kUnder}); }
};

TEST_F(DialogsTest, ShadowedBoxDimsBelowAndRightAndKeepsCallerColour) {
  fill_screen();
  set_color("gr+/r,w+/n");
  FLAECHE(5, 10, 8, 30);
  // The colour setting afterwards still begins with the caller's two colours.
  EXPECT_EQ(color_query(), "GR+/R,W+/N,N/N,N/N,N/W");
  // Frame and cleared inside in the caller's colour.
  EXPECT_EQ(ScriptDriver::text(5, 10, 21), "┌───────────────────┐");
  EXPECT_EQ(ScriptDriver::text(6, 10, 21), "│                   │");
  EXPECT_EQ(ScriptDriver::text(8, 10, 21), "└───────────────────┘");
  EXPECT_EQ(ScriptDriver::attr(6, 15), kWarn);
  // Shadow: row 9 from column 12 to 32 and columns 31-32 from row 6, with
  // the old characters kept.
  for (int c = 12; c <= 32; ++c) {
    EXPECT_EQ(ScriptDriver::attr(9, c), kShadow) << c;
    EXPECT_EQ(ScriptDriver::ch(9, c), 'x');
  }
  for (int r = 6; r <= 8; ++r) {
    EXPECT_EQ(ScriptDriver::attr(r, 31), kShadow) << r;
    EXPECT_EQ(ScriptDriver::attr(r, 32), kShadow) << r;
    EXPECT_EQ(ScriptDriver::attr(r, 33), kUnder) << r;
  }
  EXPECT_EQ(ScriptDriver::attr(5, 31), kUnder);
  EXPECT_EQ(ScriptDriver::attr(9, 11), kUnder);
  EXPECT_EQ(ScriptDriver::attr(10, 12), kUnder);
}

TEST_F(DialogsTest, ShadowStopsAtTheScreenEdge) {
  fill_screen();
  set_color("gr+/r");
  // Both shadow strips would fall off screen, so every cell outside the box keeps its original
  // contents.
  FLAECHE(18, 60, 24, 79);  // right column 79, bottom row 24: no shadow
  for (int r = 0; r < VirtualScreen::kRows; ++r)
    for (int c = 0; c < VirtualScreen::kCols; ++c) {
      const bool in_box = r >= 18 && c >= 60;
      if (!in_box) {
        EXPECT_EQ(screen().at(r, c), (Cell{'x', kUnder})) << r << "," << c;
      }
    }
  EXPECT_EQ(ScriptDriver::ch(24, 79), 0xD9);

  fill_screen();
  // With the right edge at 78, only shadow column 79 fits; the bottom strip on row 13 starts two
  // columns right of the left edge, at 72.
  FLAECHE(10, 70, 12, 78);  // one column of shadow left on screen
  EXPECT_EQ(ScriptDriver::attr(11, 79), kShadow);
  EXPECT_EQ(ScriptDriver::attr(13, 79), kShadow);
  EXPECT_EQ(ScriptDriver::attr(13, 71), kUnder);
  EXPECT_EQ(ScriptDriver::attr(13, 72), kShadow);
}

TEST_F(DialogsTest, Button3EdgesUnderTheCardColour) {
  constexpr uint8_t kLight = 0x7F;  // w+/w
  constexpr uint8_t kDark = 0x70;   // n/w
  // raised 1 lights the top and left edges and darkens the bottom and right; raised 0 swaps them,
  // while the inside is cleared in the first colour either way.
  for (int raised : {1, 0}) {
    SCOPED_TRACE(raised);
    fill_screen();
    set_color("n/w,gr+/gr");
    BUTTON3(3, 5, 6, 20, raised);
    // The call leaves the caller's colours as they were.
    EXPECT_EQ(color_query(), "N/W,GR+/GR,N/N,N/N,N/W");
    const uint8_t top_left = raised ? kLight : kDark;
    const uint8_t bottom_right = raised ? kDark : kLight;
    EXPECT_EQ(ScriptDriver::text(3, 5, 16), "┌──────────────┐");
    EXPECT_EQ(ScriptDriver::text(4, 5, 16), "│              │");
    EXPECT_EQ(ScriptDriver::text(6, 5, 16), "└──────────────┘");
    EXPECT_EQ(ScriptDriver::attr(3, 5), top_left);    // 218
    EXPECT_EQ(ScriptDriver::attr(3, 12), top_left);   // top edge
    EXPECT_EQ(ScriptDriver::attr(5, 5), top_left);    // left edge
    EXPECT_EQ(ScriptDriver::attr(6, 5), top_left);    // 192
    EXPECT_EQ(ScriptDriver::attr(3, 20), bottom_right);  // 191
    EXPECT_EQ(ScriptDriver::attr(5, 20), bottom_right);  // right edge
    EXPECT_EQ(ScriptDriver::attr(6, 12), bottom_right);  // bottom edge
    EXPECT_EQ(ScriptDriver::attr(6, 20), bottom_right);  // 217
    EXPECT_EQ(ScriptDriver::attr(4, 10), kDark);  // inside, cleared in n/w
  }
}

TEST_F(DialogsTest, JaNeinCannotBeLeftWithEsc) {
  struct Case {
    const char* what;
    int preset;
    std::vector<int> keys;
    bool expected;
  };
  // Esc is no answer: it moves the highlight back to the preset, and letters or the blank choose
  // nothing; only Enter ends the choice, returning true for Ja.
  const Case cases[] = {
      {"Esc twice, then Enter on the preset Nein", 2, {key::kEsc, key::kEsc, key::kEnter}, false},
      {"Esc starts again on the preset", 1, {key::kDown, key::kEsc, key::kEnter}, true},
      {"Enter on the preset Ja", 1, {key::kEnter}, true},
      {"up from Nein", 2, {key::kUp, key::kEnter}, true},
      {"letters and the blank do not answer", 2, {'j', 'J', ' ', 'n', key::kUp, key::kEnter}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_color("gr+/r,w+/n");
    keyboard().stuff(c.keys);
    EXPECT_EQ(JANEIN(11, 25, c.preset), c.expected);
    // Every listed key must be consumed, so nothing spills into the next case.
    EXPECT_EQ(keyboard().buffered(), 0u);
  }
  // The box left on screen is from the last case, where Ja was chosen.
  EXPECT_EQ(ScriptDriver::text(11, 25, 10), "┌────────┐");
  EXPECT_EQ(ScriptDriver::text(12, 25, 10), "│  Ja    │");
  EXPECT_EQ(ScriptDriver::text(13, 25, 10), "│  Nein  │");
  EXPECT_EQ(ScriptDriver::text(14, 25, 10), "└────────┘");
  EXPECT_EQ(ScriptDriver::attr(12, 27), 0x0F);  // chosen (last case): enhanced w+/n
  EXPECT_EQ(ScriptDriver::attr(13, 27), 0x4E);  // the other: standard
}

TEST_F(DialogsTest, OkButtonEndsOnEnterOrEsc) {
  for (int k : {key::kEnter, key::kEsc}) {
    set_color("gr+/r,w+/n");
    keyboard().stuff({'o', k});  // the item begins with a blank: 'o' is ignored
    // OK returns true whether it ends with Enter or with Esc.
    EXPECT_TRUE(OK(20, 50));
    EXPECT_EQ(keyboard().buffered(), 0u);
  }
  EXPECT_EQ(ScriptDriver::text(20, 50, 10), "┌────────┐");
  EXPECT_EQ(ScriptDriver::text(21, 50, 10), "│   OK   │");
  EXPECT_EQ(ScriptDriver::text(22, 50, 10), "└────────┘");
  EXPECT_EQ(ScriptDriver::attr(21, 52), 0x0F);
}

TEST_F(DialogsTest, KeyLegendOnRow24) {
  set_color("w/b,gr+/gr");
  RETESC24();
  EXPECT_EQ(color_query(), "W/B,GR+/GR,N/N,N/N,N/W");
  // The legend is drawn on the background of the first colour, whatever the caller's second
  // colour.
  EXPECT_EQ(ScriptDriver::text(24, 1, 52), "Weiter mit Eingabetaste ◄┘         Abbrechen mit Esc");
  EXPECT_EQ(ScriptDriver::attr(24, 1), 0x13);   // bg/b
  EXPECT_EQ(ScriptDriver::attr(24, 36), 0x13);
  EXPECT_EQ(ScriptDriver::attr(24, 25), 0x1E);  // gr+/b
  EXPECT_EQ(ScriptDriver::attr(24, 26), 0x1E);
  EXPECT_EQ(ScriptDriver::attr(24, 50), 0x1E);
  EXPECT_EQ(ScriptDriver::attr(24, 52), 0x1E);
  EXPECT_EQ(ScriptDriver::attr(24, 49), 0x13);
}

TEST_F(DialogsTest, GaugeAfterTenStepsAndFreeSpaceLine) {
  // The provider fixes the figures: 12,499,999 bytes show as 12 MB and 39,500,000 as 40 MB under
  // megabytes' rounding.
  set_free_space_provider([] { return FreeSpace{'D', 12'499'999, 39'500'000, 212}; });
  set_color("w/b");
  std::string gauge;
  INITGAUGE(33);
  // Ten steps on a gauge of 33 fill 30 cells, three per step, leaving three unfilled; the string
  // receives the filled part.
  for (int i = 0; i < 10; ++i) NEXTGAUGE(gauge);
  EXPECT_EQ(gauge, std::string(30, '\xB2'));
  EXPECT_EQ(ScriptDriver::text(11, 20, 34), "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓░░░ ");
  EXPECT_EQ(ScriptDriver::text(23, 5, 67),
            "Freier Speicher -  Daten D: 12 MB / Temp C: 40 MB / RAM: 212 KB    ");
}

TEST_F(DialogsTest, MegabytesRoundToWholeMillions) {
  EXPECT_EQ(megabytes(0), 0);
  EXPECT_EQ(megabytes(499'999), 0);
  // Rounding is half up: 500,000 bytes already make 1 MB.
  EXPECT_EQ(megabytes(500'000), 1);
  EXPECT_EQ(megabytes(2'000'000'000'000), 2'000'000);
  EXPECT_EQ(megabytes(-1), 0);  // a drive that is not ready
  // The host's own figures come through the default provider.
  const FreeSpace fs = free_space();
  EXPECT_GE(fs.drive, 'A');
  EXPECT_LE(fs.drive, 'Z');
  EXPECT_GT(fs.memory_kb, 0);
}

}  // namespace
}  // namespace orvex::ui
