#pragma once
// The pick list: a scrolling list of texts in a window, one highlighted,
// chosen with Enter or ended by a callback that sees every key the list does
// not handle itself.
#include <functional>
#include <string>
#include <vector>

namespace orvex::ui {

// Modes the pick list passes to its callback.
enum PickMode : int {
  kPickIdle = 0,         // waiting with an empty key buffer
  kPickTopHit = 1,       // tried to move above the first item
  kPickBottomHit = 2,    // tried to move below the last item
  kPickOtherKey = 3,     // a key the list does not handle; see the last key
};

// What the callback answers.
enum PickAction : int {
  kPickEnd = 0,        // end, result 0
  kPickChoose = 1,     // end, choosing the current item
  kPickContinue = 2,   // go on
  kPickNextMatch = 3,  // move to the next item beginning with the last key
};

// (mode, item number 1-based, row within the window 0-based) -> PickAction.
using PickCallback = std::function<int(int mode, int item, int row)>;

// Shows items in the rectangle top/left - bottom/right and returns the chosen
// item's number (1-based) or 0.  The list ends at its first empty text; with
// no item at all the result is 0 at once.  Items are cut or padded with
// blanks to the window's width; the current one is in the enhanced colour.
//
// Up, Down, PgUp, PgDn, Home, End, Ctrl-PgUp and Ctrl-PgDn move.  Without a
// callback Enter chooses, Esc, Left and Right give 0, and a character key
// moves to the next item beginning with it.  With a callback every other key
// goes to the callback (mode 3), and so do attempts to move past either end
// (modes 1 and 2); before each wait for a key it is called once with mode 0.
// F1 runs the program's help procedure (ui/hot_keys.h).
int pick_list(int top, int left, int bottom, int right, const std::vector<std::string>& items,
              const PickCallback& callback = nullptr, int start = 1);

}  // namespace orvex::ui
