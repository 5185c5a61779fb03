/*
 * Wires key scripts into the UI: ScriptDriver builds a KeyScriptFrontend from the parsed script,
 * installs it as the current front end and restores the previous one when destroyed. The front
 * end's callbacks store named dumps and copy the screen when the keys run out; run() writes that
 * copy back onto the live screen after catching NoMoreKeys. The static readers go straight to
 * ui::screen().
 */
#include "support/script_driver.h"

#include "platform/cp437.h"
#include "ui/keyboard.h"
#include "ui/vscreen.h"

namespace orvex::testsupport {

void reset_ui() {
  auto& s = ui::screen();
  s.fill({' ', 0x07});
  s.set_cursor(0, 0);
  s.show_cursor(true);
  s.clear_tones();
  ui::keyboard().clear();
  ui::keyboard().set_last_key(0);
}

ScriptDriver::ScriptDriver(std::string_view script)
    : frontend_(ui::parse_key_script(script),
                [this](const std::string& name, const ui::VirtualScreen& s) { dumps_[name] = s.dump(); },
                [this](const ui::VirtualScreen& s) { at_end_ = std::make_unique<ui::VirtualScreen>(s); }),
      previous_(ui::frontend()) {
  ui::set_frontend(&frontend_);
}

ScriptDriver::~ScriptDriver() { ui::set_frontend(previous_); }

bool ScriptDriver::run(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const ui::NoMoreKeys&) {
    // The copy was taken while fn waited; unwinding may since have restored saved screens, so
    // cells, cursor position and visibility are written back. Reset so a later run cannot reuse a
    // stale copy.
    if (at_end_) {
      ui::VirtualScreen& live = ui::screen();
      for (int r = 0; r < ui::VirtualScreen::kRows; ++r)
        for (int c = 0; c < ui::VirtualScreen::kCols; ++c) live.put(r, c, at_end_->at(r, c));
      live.set_cursor(at_end_->cursor_row(), at_end_->cursor_col());
      live.show_cursor(at_end_->cursor_visible());
      at_end_.reset();
    }
    return false;
  }
  return true;
}

std::string ScriptDriver::row(int r) { return cp437::to_utf8(ui::screen().row_text(r), true); }

std::string ScriptDriver::text(int r, int c, int len) {
  std::string cells;
  // Stops at kCols, so text(0, 78, 5) yields only 2 cells.
  for (int i = c; i < c + len && i < ui::VirtualScreen::kCols; ++i) cells.push_back(static_cast<char>(ch(r, i)));
  return cp437::to_utf8(cells, true);
}

uint8_t ScriptDriver::ch(int r, int c) { return ui::screen().at(r, c).ch; }
uint8_t ScriptDriver::attr(int r, int c) { return ui::screen().at(r, c).attr; }
std::string ScriptDriver::dump(bool attrs) { return ui::screen().dump(attrs); }

std::string ScriptDriver::text_like(int r, int c, std::string_view expected) {
  // Counts cells in code page 437 bytes, so "ä", two UTF-8 bytes, counts as one cell.
  return text(r, c, static_cast<int>(cp437::from_utf8(expected).size()));
}

}  // namespace orvex::testsupport
