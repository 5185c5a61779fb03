/*
 * Drives menu_to and LightBar with stuffed keys or a ScriptDriver and checks the 1-based choice
 * returned (0 on Esc or with no items), that exactly the given keys were taken, and the colours
 * items are drawn in. SetUp resets the UI and screen services, sets colours w/b,gr+/gr and turns
 * wrapping off, so attributes and edge moves agree in every test.
 */
#include "ui/menu.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "support/script_driver.h"
#include "ui/hot_keys.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/screen_services.h"
#include "ui/vscreen.h"

namespace orvex::ui {
namespace {

// Attributes of the w/b and gr+/gr colours set in SetUp: other items are drawn in the first, the
// current one in the second.
constexpr uint8_t kStd = 0x17;  // w/b
constexpr uint8_t kEnh = 0x6E;  // gr+/gr

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::reset_ui();
    reset_screen_services();
    set_color("w/b,gr+/gr");
    // Wrapping is global state, so SetUp and TearDown both switch it off; a case run with wrap on
    // would otherwise change the tests after it.
    set_menu_wrap(false);
  }
  void TearDown() override { set_menu_wrap(false); }
};

// Two items begin with E (Export, ende), so letter choice can show that the first match wins;
// Übersicht is turned into code page 437 so the lower-case ü key, 0x81, upper-cased, chooses item
// 3.
std::vector<MenuItem> export_menu() {
  return {{5, 10, "Export"},
          {6, 10, "Import"},
          {7, 10, cp437::lit("Übersicht")},
          {8, 10, "ende"}};
}

TEST_F(MenuTest, KeysChooseAsTheLightBarDoes) {
  struct Case {
    const char* what;
    bool wrap;
    int start;
    std::vector<int> keys;
    int expected;
  };
  const Case cases[] = {
      {"start out of range begins on 1", false, 0, {key::kEnter}, 1},
      {"start above count begins on 1", false, 9, {key::kEnter}, 1},
      {"start on 3", false, 3, {key::kEnter}, 3},
      {"down twice", false, 1, {key::kDown, key::kDown, key::kEnter}, 3},
      {"right and left step too", false, 1, {key::kRight, key::kRight, key::kLeft, key::kEnter}, 2},
      {"up on first stays without wrap", false, 1, {key::kUp, key::kEnter}, 1},
      {"up on first wraps to last", true, 1, {key::kUp, key::kEnter}, 4},
      {"down on last stays without wrap", false, 4, {key::kDown, key::kEnter}, 4},
      {"down on last wraps to first", true, 4, {key::kDown, key::kEnter}, 1},
      {"home and end", false, 2, {key::kEnd, key::kHome, key::kDown, key::kEnter}, 2},
      {"letter chooses at once, ignoring case", false, 1, {'i'}, 2},
      {"first item with the letter wins", false, 4, {'E'}, 1},
      {"umlaut letter upper-cased", false, 1, {0x81}, 3},
      {"letter without item does nothing", false, 2, {'q', key::kEnter}, 2},
      {"esc gives 0", false, 3, {key::kDown, key::kEsc}, 0},
  };
  // Each case starts a fresh menu_to; for example 'home and end' from item 2 goes End to 4, Home
  // to 1, Down to 2, and Enter returns 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_menu_wrap(c.wrap);
    keyboard().stuff(c.keys);
    EXPECT_EQ(menu_to(export_menu(), c.start), c.expected);
    EXPECT_EQ(keyboard().buffered(), 0u);
    EXPECT_EQ(keyboard().last_key(), c.keys.back());
  }
}

TEST_F(MenuTest, ItemsBeginningWithABlankAreNotChosenByLetters) {
  const std::vector<MenuItem> items = {{3, 4, " Ja   "}, {4, 4, " Nein "}};
  keyboard().stuff({'J', 'N', 'j', ' ', key::kDown, key::kEnter});
  EXPECT_EQ(menu_to(items, 1), 2);
}

TEST_F(MenuTest, CurrentItemIsEnhancedOthersStandard) {
  LightBar bar;
  bar.prompt(2, 5, "Eins").prompt(2, 15, "Zwei").prompt(3, 5, "Drei");
  // Stop after one Down by running out of keys while the menu waits.
  testsupport::ScriptDriver keys("{Down}");
  // The script runs out while the menu waits, so run returns false and the screen keeps its state
  // after one Down: Zwei is enhanced up to its last cell at column 18.
  EXPECT_FALSE(keys.run([&] { bar.run(); }));
  EXPECT_EQ(testsupport::ScriptDriver::text(2, 5, 4), "Eins");
  EXPECT_EQ(testsupport::ScriptDriver::text(2, 15, 4), "Zwei");
  EXPECT_EQ(testsupport::ScriptDriver::attr(2, 5), kStd);
  EXPECT_EQ(testsupport::ScriptDriver::attr(2, 18), kEnh);
  EXPECT_EQ(testsupport::ScriptDriver::attr(3, 5), kStd);

  int choice = 3;
  keyboard().stuff({key::kEnter});
  EXPECT_EQ(bar.run(choice), 3);
  EXPECT_EQ(choice, 3);
}

// F1 reaches the help procedure, but the menu does not dispatch the key bound to x; x matches no
// item either, so Down then Enter gives 2.
TEST_F(MenuTest, F1ShowsHelpOtherHotKeysDoNot) {
  int helps = 0, others = 0;
  hot_keys().set_help([&] { ++helps; });
  hot_keys().bind('x', [&] { ++others; });
  keyboard().stuff({key::kF1, 'x', key::kDown, key::kEnter});
  EXPECT_EQ(menu_to(export_menu(), 1), 2);
  EXPECT_EQ(helps, 1);
  EXPECT_EQ(others, 0);
  hot_keys().clear();
  hot_keys().set_help(nullptr);
}

// With no items menu_to returns before reading, so the Enter stays in the buffer.
TEST_F(MenuTest, EmptyMenuReturnsZeroWithoutTakingAKey) {
  keyboard().stuff({key::kEnter});
  EXPECT_EQ(menu_to({}, 1), 0);
  EXPECT_EQ(keyboard().buffered(), 1u);
}

}  // namespace
}  // namespace orvex::ui
