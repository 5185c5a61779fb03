#include "ui/pick_list.h"

#include <algorithm>

#include "platform/cp437.h"
#include "ui/hot_keys.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/screen_services.h"

namespace orvex::ui {

namespace {

class PickList {
 public:
  PickList(int top, int left, int bottom, int right, const std::vector<std::string>& items)
      : top_(top), left_(left), height_(std::max(1, bottom - top + 1)),
        width_(std::max(1, right - left + 1)) {
    // The list is as long as its leading run of non-empty texts.
    for (const std::string& s : items) {
      if (s.empty()) break;
      items_.push_back(&s);
    }
  }

  int count() const { return static_cast<int>(items_.size()); }
  int current() const { return cur_; }
  int row() const { return cur_ - first_; }

  void start_on(int item) {
    cur_ = std::clamp(item, 1, count());
    first_ = 1;
    keep_visible();
    draw();
  }

  // Moves by delta items, clamped to the list; false when already at the end
  // the move points to (the caller reports the hit).
  bool move_by(int delta) {
    if ((delta < 0 && cur_ == 1) || (delta > 0 && cur_ == count())) return false;
    set_current(std::clamp(cur_ + delta, 1, count()));
    return true;
  }

  // A page moves the window with the highlight, so the highlight keeps its
  // row unless the list's end stops the window.
  bool page(int direction) {
    if ((direction < 0 && cur_ == 1) || (direction > 0 && cur_ == count())) return false;
    const int max_first = std::max(1, count() - height_ + 1);
    first_ = std::clamp(first_ + direction * height_, 1, max_first);
    set_current(std::clamp(cur_ + direction * height_, 1, count()));
    return true;
  }

  void set_current(int item) {
    cur_ = item;
    keep_visible();
    draw();
  }

  // Next item after the current one (wrapping round) whose first character
  // equals k regardless of case; false when none does.
  bool next_match(int k) {
    if (k < ' ' || k > 255) return false;
    const uint8_t want = cp437::upper(static_cast<uint8_t>(k));
    for (int step = 1; step <= count(); ++step) {
      const int i = (cur_ - 1 + step) % count() + 1;
      if (cp437::upper(static_cast<uint8_t>((*items_[i - 1])[0])) == want) {
        set_current(i);
        return true;
      }
    }
    return false;
  }

 private:
  void keep_visible() {
    if (cur_ < first_) first_ = cur_;
    if (cur_ >= first_ + height_) first_ = cur_ - height_ + 1;
  }

  void draw() {
    for (int r = 0; r < height_; ++r) {
      const int i = first_ + r;
      std::string line = i <= count() ? items_[i - 1]->substr(0, width_) : std::string();
      line.resize(width_, ' ');
      if (i == cur_)
        write_at_enhanced(top_ + r, left_, line);
      else
        write_at(top_ + r, left_, line);
    }
    set_cursor(top_ + (cur_ - first_), left_);
  }

  int top_, left_, height_, width_;
  std::vector<const std::string*> items_;
  int cur_ = 1;
  int first_ = 1;  // item shown on the window's first row
};

}  // namespace

int pick_list(int top, int left, int bottom, int right, const std::vector<std::string>& items,
              const PickCallback& callback, int start) {
  PickList list(top, left, bottom, right, items);
  if (list.count() == 0) return 0;
  list.start_on(start);
  Keyboard& kb = keyboard();

  for (;;) {
    if (callback && kb.peek() == 0) {
      // Idle: the buffer is empty, so the callback may draw or stuff keys
      // before the list waits.
      const int action = callback(kPickIdle, list.current(), list.row());
      if (action == kPickEnd) return 0;
      if (action == kPickChoose) return list.current();
      if (action == kPickNextMatch) list.next_match(kb.last_key());
    }

    const int k = kb.wait();
    // F1 shows the program's help wherever the user waits; other hot keys
    // belong to forms and browses only.
    if (k == key::kF1 && hot_keys().dispatch(k)) continue;
    int hit = -1;  // callback mode to report, if any
    switch (k) {
      case key::kUp:
        if (!list.move_by(-1)) hit = kPickTopHit;
        break;
      case key::kDown:
        if (!list.move_by(1)) hit = kPickBottomHit;
        break;
      case key::kPgUp:
        if (!list.page(-1)) hit = kPickTopHit;
        break;
      case key::kPgDn:
        if (!list.page(1)) hit = kPickBottomHit;
        break;
      case key::kHome:
      case key::kCtrlPgUp:
        list.set_current(1);
        break;
      case key::kEnd:
      case key::kCtrlPgDn:
        list.set_current(list.count());
        break;
      default:
        if (!callback) {
          if (k == key::kEnter) return list.current();
          if (k == key::kEsc || k == key::kLeft || k == key::kRight) return 0;
          list.next_match(k);
          break;
        }
        hit = kPickOtherKey;
        break;
    }

    if (callback && hit >= 0) {
      const int action = callback(hit, list.current(), list.row());
      if (action == kPickEnd) return 0;
      if (action == kPickChoose) return list.current();
      if (action == kPickNextMatch) list.next_match(k);
    }
  }
}

}  // namespace orvex::ui
