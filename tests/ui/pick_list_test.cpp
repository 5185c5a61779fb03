/*
 * Checks pick_list, which shows items in a window between two corner cells, moves a highlight by
 * keys and returns the chosen 1-based item or 0. Without a callback it ends on Enter, Esc, Left or
 * Right itself; with one, such keys reach the callback, which also hears of hits at either end and
 * idle moments, and its answer decides whether to go on, choose, end or jump to the next match.
 */
#include "ui/pick_list.h"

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

class PickListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::reset_ui();
    reset_screen_services();
    set_color("w/b,gr+/gr");
  }
};

// Two items begin with A and two with B for the letter search, and five items overflow the
// three-row windows below, so paging and scrolling show.
const std::vector<std::string> kFruit = {"Apfel", "Birne", "Aprikose", "Banane", "Kirsche"};

// The list stops before the empty fifth element, so Ctrl+PgDn lands on vier and Down stays there;
// the window's fifth row is blanked over the x's written beforehand.
TEST_F(PickListTest, ListEndsAtFirstEmptyElement) {
  const std::vector<std::string> items = {"eins", "zwei", "drei", "vier", "", "sechs"};
  write_at(10, 3, "xxxxxxxxxx");  // under the window's fifth row
  keyboard().stuff({key::kCtrlPgDn, key::kDown, key::kEnter});
  EXPECT_EQ(pick_list(6, 3, 12, 12, items), 4);
  EXPECT_EQ(ScriptDriver::text(9, 3, 10), "vier      ");
  EXPECT_EQ(ScriptDriver::text(10, 3, 10), "          ");
  EXPECT_EQ(ScriptDriver::attr(9, 3), 0x6E);
  EXPECT_EQ(ScriptDriver::attr(8, 3), 0x17);
}

TEST_F(PickListTest, EmptyListReturnsZeroAtOnce) {
  keyboard().stuff({key::kEnter});
  EXPECT_EQ(pick_list(6, 3, 12, 12, {"", "nach dem Ende"}), 0);
  EXPECT_EQ(keyboard().buffered(), 1u);
}

TEST_F(PickListTest, KeysWithoutCallback) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    int expected;
  };
  // The window spans rows 6 to 8, so a page is three items: PgDn from 1 gives 4, a second stops at
  // 5, PgUp from 5 gives 2. Letters search case-insensitively from the next item and wrap, so End
  // then a goes from Kirsche to Apfel.
  const Case cases[] = {
      {"enter chooses the first", {key::kEnter}, 1},
      {"down and enter", {key::kDown, key::kEnter}, 2},
      {"esc", {key::kDown, key::kEsc}, 0},
      {"left", {key::kDown, key::kLeft}, 0},
      {"right", {key::kRight}, 0},
      {"up on the first stays", {key::kUp, key::kEnter}, 1},
      {"letter moves, does not choose", {'b', key::kEnter}, 2},
      {"same letter goes on to the next match", {'b', 'B', key::kEnter}, 4},
      {"letter search wraps round", {key::kEnd, 'a', key::kEnter}, 1},
      {"letter of no item stays", {key::kDown, 'z', key::kEnter}, 2},
      {"end, home", {key::kEnd, key::kHome, key::kEnter}, 1},
      {"ctrl-pgdn, ctrl-pgup", {key::kCtrlPgDn, key::kUp, key::kEnter}, 4},
      {"pgdn in a 3-row window", {key::kPgDn, key::kEnter}, 4},
      {"pgdn stops on the last", {key::kPgDn, key::kPgDn, key::kEnter}, 5},
      {"pgup", {key::kEnd, key::kPgUp, key::kEnter}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    keyboard().stuff(c.keys);
    EXPECT_EQ(pick_list(6, 3, 8, 20, kFruit), c.expected);
    EXPECT_EQ(keyboard().buffered(), 0u);
  }
}

// Three Downs reach Banane, which sits on the bottom row 8 while the window has scrolled by one,
// putting Birne on top.
TEST_F(PickListTest, ScrollsTheWindowWithTheHighlight) {
  keyboard().stuff({key::kDown, key::kDown, key::kDown, key::kEnter});
  EXPECT_EQ(pick_list(6, 3, 8, 12, kFruit), 4);
  EXPECT_EQ(ScriptDriver::text(6, 3, 10), "Birne     ");
  EXPECT_EQ(ScriptDriver::text(8, 3, 10), "Banane    ");
  EXPECT_EQ(ScriptDriver::attr(8, 3), 0x6E);
  // Items are cut to the window's width.
  clear_screen();
  keyboard().stuff({key::kEsc});
  // Columns 3 to 6 inclusive give four cells, so Apfel shows as Apfe.
  pick_list(6, 3, 8, 6, kFruit);
  EXPECT_EQ(ScriptDriver::text(6, 3, 5), "Apfe ");
}

using Call = std::tuple<int, int, int>;  // mode, item, row

TEST_F(PickListTest, CallbackSeesHitsOtherKeysAndIdle) {
  std::vector<Call> calls;
  bool stuffed = false;
  auto callback = [&](int mode, int item, int row) {
    calls.emplace_back(mode, item, row);
    if (mode == kPickIdle && !stuffed) {
      stuffed = true;
      keyboard().stuff({key::kEnter});
    }
    if (mode == kPickOtherKey && keyboard().last_key() == key::kEnter) return int(kPickChoose);
    return int(kPickContinue);
  };
  // Up on item 1 is a top hit at window row 0; End scrolls Kirsche to row 2, and Down there is a
  // bottom hit; the empty buffer then brings an idle call, which stuffs Enter, and Enter returns
  // as another key that the callback turns into choosing 5.
  keyboard().stuff({key::kUp, key::kEnd, key::kDown});
  EXPECT_EQ(pick_list(6, 3, 8, 20, kFruit, callback), 5);
  const std::vector<Call> expected = {
      {kPickTopHit, 1, 0}, {kPickBottomHit, 5, 2}, {kPickIdle, 5, 2}, {kPickOtherKey, 5, 2}};
  EXPECT_EQ(calls, expected);
}

TEST_F(PickListTest, CallbackAnswersEndAndNextMatch) {
  auto callback = [](int mode, int, int) {
    if (mode != kPickOtherKey) return int(kPickContinue);
    const int k = keyboard().last_key();
    if (k == key::kEsc) return int(kPickEnd);
    if (k == key::kEnter) return int(kPickChoose);
    return int(kPickNextMatch);
  };
  // b goes to Birne, then Banane; a wraps to Apfel, then Aprikose; Enter then chooses 3.
  keyboard().stuff({'b', 'b', 'a', 'a', key::kEnter});
  EXPECT_EQ(pick_list(6, 3, 8, 20, kFruit, callback), 3);
  // With a callback Enter, Esc and Left are the callback's to judge.
  keyboard().stuff({key::kLeft, key::kRight, key::kDown, key::kEsc});
  EXPECT_EQ(pick_list(6, 3, 8, 20, kFruit, callback), 0);
  EXPECT_EQ(keyboard().last_key(), key::kEsc);
}

TEST_F(PickListTest, F1ShowsHelpInsteadOfReachingTheCallback) {
  int helps = 0;
  hot_keys().set_help([&] { ++helps; });
  std::vector<int> keys_seen;
  auto callback = [&](int mode, int, int) {
    if (mode != kPickOtherKey) return int(kPickContinue);
    keys_seen.push_back(keyboard().last_key());
    return int(kPickEnd);
  };
  keyboard().stuff({key::kF1, key::kEsc});
  EXPECT_EQ(pick_list(6, 3, 8, 20, kFruit, callback), 0);
  EXPECT_EQ(helps, 1);
  EXPECT_EQ(keys_seen, std::vector<int>{key::kEsc});
  hot_keys().set_help(nullptr);
}

// The driver hands out a key only when the program waits, so the buffer is empty before each of
// the three waits and each is preceded by an idle call.
TEST_F(PickListTest, IdleCallBeforeEveryWaitWhenKeysArriveOneByOne) {
  // Typed keys (not typed ahead) leave the buffer empty before each wait.
  int idles = 0;
  auto callback = [&](int mode, int, int) {
    if (mode == kPickIdle) ++idles;
    return mode == kPickOtherKey ? int(kPickChoose) : int(kPickContinue);
  };
  ScriptDriver keys("{Down}{Down}{Enter}");
  int result = 0;
  EXPECT_TRUE(keys.run([&] { result = pick_list(6, 3, 8, 20, kFruit, callback, 1); }));
  EXPECT_EQ(result, 3);
  EXPECT_EQ(idles, 3);
}

}  // namespace
}  // namespace orvex::ui
