#pragma once
// What the screen and keyboard services need of a front end: show the
// virtual screen, deliver keys, sound tones.  The terminal front end
// (ncurses) and the key-script front end implement it; without a front end
// the keyboard reads only what was stuffed into it.
#include "ui/vscreen.h"

namespace orvex::ui {

class Frontend {
 public:
  virtual ~Frontend() = default;
  // Bring the real display up to date with the virtual screen.
  virtual void present(const VirtualScreen& screen) = 0;
  // Block until a key is typed; returns its code (see ui/keys.h).
  virtual int wait_key() = 0;
  // A key typed ahead, or 0 at once when none is waiting.  Key scripts answer
  // 0: their keys arrive only when the program waits.
  virtual int poll_key() { return 0; }
  virtual void tone(int /*frequency*/, int /*ticks*/) {}
};

// The installed front end (none by default).
Frontend* frontend();
void set_frontend(Frontend* fe);

// Raised when a key is needed and nothing can ever deliver one (no front end
// and an empty type-ahead buffer, or a key script that has run out).
struct NoMoreKeys {};

}  // namespace orvex::ui
