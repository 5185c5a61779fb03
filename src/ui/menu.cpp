#include "ui/menu.h"

#include "platform/cp437.h"
#include "ui/hot_keys.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/screen_services.h"

namespace orvex::ui {

namespace {
bool g_wrap = false;

void draw(const MenuItem& item, bool current) {
  if (current)
    write_at_enhanced(item.row, item.col, item.text);
  else
    write_at(item.row, item.col, item.text);
}
}  // namespace

void set_menu_wrap(bool on) { g_wrap = on; }
bool menu_wrap() { return g_wrap; }

int menu_to(const std::vector<MenuItem>& items, int start) {
  const int n = static_cast<int>(items.size());
  if (n == 0) return 0;
  int cur = (start >= 1 && start <= n) ? start : 1;

  for (int i = 1; i <= n; ++i) draw(items[i - 1], i == cur);

  auto move_to = [&](int next) {
    if (next == cur) return;
    draw(items[cur - 1], false);
    cur = next;
    draw(items[cur - 1], true);
  };

  for (;;) {
    // The cursor rests on the highlighted item, where a terminal user looks.
    set_cursor(items[cur - 1].row, items[cur - 1].col);
    const int k = keyboard().wait();
    // F1 shows the program's help wherever the user waits; other hot keys
    // belong to forms and browses only.
    if (k == key::kF1 && hot_keys().dispatch(k)) continue;
    switch (k) {
      case key::kUp:
      case key::kLeft:
        if (cur > 1)
          move_to(cur - 1);
        else if (g_wrap)
          move_to(n);
        break;
      case key::kDown:
      case key::kRight:
        if (cur < n)
          move_to(cur + 1);
        else if (g_wrap)
          move_to(1);
        break;
      case key::kHome:
        move_to(1);
        break;
      case key::kEnd:
        move_to(n);
        break;
      case key::kEnter:
        return cur;
      case key::kEsc:
        return 0;
      default:
        // A blank never chooses: the Ja/Nein question begins both items
        // with one, and a stray space bar must not answer it.
        if (k > ' ' && k < 256) {
          const uint8_t want = cp437::upper(static_cast<uint8_t>(k));
          for (int i = 1; i <= n; ++i) {
            const std::string& t = items[i - 1].text;
            if (!t.empty() && cp437::upper(static_cast<uint8_t>(t[0])) == want) {
              move_to(i);
              return i;
            }
          }
        }
        break;
    }
  }
}

}  // namespace orvex::ui
