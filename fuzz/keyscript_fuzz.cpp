// Key-script parser: any bytes either parse or give a KeyScriptError; a
// parsed script then plays to its end through the front end.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvex::ui;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptStep> steps;
  try {
    steps = parse_key_script(text);
  } catch (const KeyScriptError& e) {
    if (e.line() < 1) std::abort();
    return 0;
  }
  // Every step is a key of the keyboard's range or a plain file name.
  size_t keys = 0;
  for (const auto& s : steps) {
    if (s.key == 0) {
      if (s.dump_name.empty() || s.dump_name.find('/') != std::string::npos) std::abort();
    } else if (s.key < 1 || (s.key > 255 && s.key != 289)) {
      std::abort();
    } else {
      ++keys;
    }
  }
  size_t dumps = 0;
  KeyScriptFrontend fe(std::move(steps), [&](const std::string&, const VirtualScreen&) { ++dumps; });
  size_t delivered = 0;
  try {
    for (;;) {
      fe.wait_key();
      ++delivered;
    }
  } catch (const NoMoreKeys&) {
  }
  if (delivered != keys || fe.keys_left() != 0) std::abort();
  return 0;
}
