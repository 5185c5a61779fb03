/*
 * Binds keys to procedures, with F1 falling back to the help procedure when F1 itself has no
 * binding, and runs a procedure only while its own key is not already running it.
 */
#include "ui/hot_keys.h"

#include "ui/keys.h"

namespace orvex::ui {

void HotKeys::bind(int key, HotKeyProc proc) {
  if (proc)
    procs_[key] = std::move(proc);
  else
    procs_.erase(key);
}

bool HotKeys::bound(int key) const {
  return procs_.count(key) > 0 || (key == key::kF1 && help_);
}

bool HotKeys::ready(int key) const {
  if (!bound(key)) return false;
  auto it = running_.find(key);
  return it == running_.end() || !it->second;
}

bool HotKeys::dispatch(int key) {
  HotKeyProc proc;
  if (auto it = procs_.find(key); it != procs_.end())
    proc = it->second;  // a copy: the procedure may rebind or unbind its key
  else if (key == key::kF1 && help_)
    proc = help_;
  if (!proc) return false;
  if (running_[key]) return false;
  running_[key] = true;
  // Clears the running flag whether proc returns or throws, so the key can start its procedure
  // again afterwards.
  struct Reset {
    std::map<int, bool>& r;
    int k;
    ~Reset() { r[k] = false; }
  } reset{running_, key};
  proc();
  return true;
}

HotKeys& hot_keys() {
  static HotKeys h;
  return h;
}

}  // namespace orvex::ui
