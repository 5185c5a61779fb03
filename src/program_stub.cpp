// Placeholder program until the start-up procedures exist: shows one line and
// waits for a key.
#include "program_entry.h"
#include "ui/keyboard.h"
#include "ui/vscreen.h"

namespace orvex {

void program_entry(int, char**) {
  auto& s = ui::screen();
  s.fill({' ', 0x1F});
  const char* text = "ORVEX";
  for (int i = 0; text[i]; ++i) s.put(12, 37 + i, static_cast<uint8_t>(text[i]), 0x1F);
  ui::keyboard().wait();
}

}  // namespace orvex
