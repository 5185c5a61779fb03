#pragma once
// In-process key scripts for tests: feed keys written in key-script syntax
// (see ui/key_script.h: "abc{Enter}{Esc}", {Dump:NAME}) to the code under
// test and read the virtual screen back.
//
//   orvex::testsupport::reset_ui();
//   ScriptDriver keys("Abies{Enter}{Esc}");
//   bool returned = keys.run([] { some_form(); });   // false: keys ran out
//   EXPECT_EQ(ScriptDriver::text(3, 10, 5), "Abies");
//   EXPECT_EQ(ScriptDriver::attr(3, 10), 0x1E);
//
// The keys arrive only when the code waits for a key, after anything it has
// stuffed into the keyboard itself, exactly as with `orvex --keys`.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "ui/key_script.h"
#include "ui/vscreen.h"

namespace orvex::testsupport {

// Blank screen (blanks in attribute 0x07, cursor on at 0,0), empty keyboard,
// last key 0, no tones recorded.
void reset_ui();

class ScriptDriver {
 public:
  // Parses the script (throws ui::KeyScriptError) and installs itself as the
  // front end until destroyed; the previous front end comes back then.
  explicit ScriptDriver(std::string_view script);
  ~ScriptDriver();
  ScriptDriver(const ScriptDriver&) = delete;
  ScriptDriver& operator=(const ScriptDriver&) = delete;

  // Runs fn.  True when fn returned; false when it waited for a key after the
  // script had run out (fn is then abandoned by an exception; the screen is
  // put back as it stood while fn waited, before unwinding restored any
  // saved screen).  Any other
  // exception, ProgramExit included, passes through.  May be called again to
  // go on with the rest of the script.
  bool run(const std::function<void()>& fn);

  size_t keys_left() const { return frontend_.keys_left(); }
  // Screens recorded by {Dump:NAME}, as VirtualScreen::dump() text.
  const std::map<std::string, std::string>& dumps() const { return dumps_; }

  // Reading the virtual screen back.
  static std::string row(int r);                    // 80 characters as UTF-8
  static std::string text(int r, int c, int len);   // part of a row as UTF-8
  static uint8_t ch(int r, int c);                  // code page 437 byte
  static uint8_t attr(int r, int c);
  static std::string dump(bool attrs = false);
  // The screen text at (r, c) over as many cells as `expected` (UTF-8) has.
  static std::string text_like(int r, int c, std::string_view expected);

 private:
  std::map<std::string, std::string> dumps_;
  std::unique_ptr<ui::VirtualScreen> at_end_;
  ui::KeyScriptFrontend frontend_;
  ui::Frontend* previous_;
};

}  // namespace orvex::testsupport

// Expects the screen at (r, c) to read `expected` (UTF-8).
#define EXPECT_SCREEN(r, c, expected) \
  EXPECT_EQ(::orvex::testsupport::ScriptDriver::text_like(r, c, expected), expected)
