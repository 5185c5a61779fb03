#pragma once
// Hot keys: keys bound to procedures.  While form input or a browse waits for
// a key, a bound key runs its procedure instead of being processed; F1 runs
// the program's help procedure when it is not bound itself.
#include <functional>
#include <map>

namespace orvex::ui {

using HotKeyProc = std::function<void()>;

class HotKeys {
 public:
  // Binds key to proc; an empty proc removes the binding.
  void bind(int key, HotKeyProc proc);
  void unbind(int key) { procs_.erase(key); }
  bool bound(int key) const;
  // True when dispatch(key) would run a procedure now (bound and not
  // already running).
  bool ready(int key) const;
  void clear() { procs_.clear(); }

  // The procedure F1 calls when F1 itself is not bound; empty for none.
  void set_help(HotKeyProc proc) { help_ = std::move(proc); }

  // Runs the procedure for key if there is one and returns true; returns
  // false when the key should be processed as usual.  A procedure is not
  // started again by its own key while it runs (a form inside a hot-key
  // panel takes that key as an ordinary key).
  bool dispatch(int key);

 private:
  std::map<int, HotKeyProc> procs_;
  HotKeyProc help_;
  std::map<int, bool> running_;
};

HotKeys& hot_keys();

}  // namespace orvex::ui
