#pragma once
// The light-bar menu: items placed one by one at their own positions, one of
// them highlighted, chosen with the cursor keys and Enter or by its first
// character.
#include <string>
#include <vector>

namespace orvex::ui {

struct MenuItem {
  int row = 0;
  int col = 0;
  std::string text;  // code page 437
};

// Whether Up on the first item goes to the last and Down on the last to the
// first.  A program-wide switch; off until the program turns it on at start.
void set_menu_wrap(bool on);
bool menu_wrap();

// Shows the items (standard colour, the current one enhanced) and lets the
// user choose.  The choice starts on item `start` (1-based; 1 when `start` is
// not an item number).  Returns the chosen item's number, or 0 for Esc and
// for an empty item list.  The key that ended the menu is the last key.
//
// Keys: Up/Left previous, Down/Right next, Home first, End last, Enter
// chooses, Esc gives 0; a printable key other than the blank chooses the
// first item whose text begins with it, regardless of case, so items that
// begin with a blank can only be reached with the cursor keys.  F1 runs the
// program's help procedure (ui/hot_keys.h).
int menu_to(const std::vector<MenuItem>& items, int start = 1);

// The same, built up item by item as screens place their prompts.
class LightBar {
 public:
  LightBar& prompt(int row, int col, std::string text) {
    items_.push_back({row, col, std::move(text)});
    return *this;
  }
  // `choice` in: the item to start on; out: the result.
  int run(int& choice) { return choice = menu_to(items_, choice); }
  int run() { return menu_to(items_, 1); }
  const std::vector<MenuItem>& items() const { return items_; }

 private:
  std::vector<MenuItem> items_;
};

}  // namespace orvex::ui
