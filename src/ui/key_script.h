#pragma once
// Key scripts: the headless front end.  A script is a text of keys:
//
//   every character stands for itself (UTF-8, converted to code page 437);
//   line breaks are ignored; a line beginning with '#' is a comment;
//   {Enter} {Esc} {Up} {Down} {Left} {Right} {PgUp} {PgDn} {Home} {End}
//   {Ins} {Del} {Bs} {Tab} {F1} {Ctrl+PgUp} {Ctrl+PgDn} {Ctrl+Home}
//   {Ctrl+End} {Ctrl+Left} {Ctrl+Right} {Alt+F} {Ctrl+F} name keys, and
//   {Ctrl+U} {Ctrl+Y} the two editing keys of form input (names regardless
//   of case); {Space} is a blank and {{ a brace;
//   {Dump:NAME} records the screen under NAME as it is when the program next
//   waits for a key, that is after it has drawn everything the keys before
//   caused.
//
// The script's keys reach the program only when it waits for a key: polling
// finds nothing, so keys the program stuffs itself come first, as they would
// on a real keyboard.
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ui/frontend.h"

namespace orvex::ui {

// One step of a script: a key, or (key == 0) a dump under dump_name.
struct ScriptStep {
  int key = 0;
  std::string dump_name;
  bool operator==(const ScriptStep&) const = default;
};

// A script that cannot be read; what() names the line and the fault.
class KeyScriptError : public std::runtime_error {
 public:
  KeyScriptError(int line, const std::string& message);
  int line() const { return line_; }

 private:
  int line_;
};

// Parses a whole script up front, so that a typing error in its last line is
// reported before the program has done anything.
std::vector<ScriptStep> parse_key_script(std::string_view text);

class KeyScriptFrontend : public Frontend {
 public:
  // Writes the screen for a {Dump:NAME} step.
  using DumpWriter = std::function<void(const std::string& name, const VirtualScreen& screen)>;
  // Called when the program waits for a key and the script has none left;
  // may end the process.  If it returns, wait_key throws NoMoreKeys.
  using EndHandler = std::function<void(const VirtualScreen& screen)>;

  KeyScriptFrontend(std::vector<ScriptStep> steps, DumpWriter dump, EndHandler on_end = {});

  void present(const VirtualScreen& screen) override { shown_ = &screen; }
  int wait_key() override;
  // tone(): nothing to sound; the virtual screen keeps the record.

  // Keys not yet delivered.
  size_t keys_left() const;
  bool finished() const { return next_ >= steps_.size(); }

 private:
  const VirtualScreen& current() const { return shown_ ? *shown_ : screen(); }

  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
  DumpWriter dump_;
  EndHandler on_end_;
  const VirtualScreen* shown_ = nullptr;
};

}  // namespace orvex::ui
