// Form input under arbitrary templates, colour texts and keys: editing must
// stay inside each field, values keep their widths, and the input always
// ends when the keys run out.
//
// Input: a first line with the template of a text field, a second line with
// a colour text; every further byte is a key (byte 0x7F stands for Alt-F).
// The first byte of the key part also picks the program-wide switches.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ui/form_input.h"
#include "ui/frontend.h"
#include "ui/hot_keys.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/screen_services.h"
#include "ui/ui_settings.h"
#include "ui/vscreen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvex::ui;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  auto line = [&in] {
    size_t nl = in.find('\n');
    std::string_view l = in.substr(0, nl);
    in.remove_prefix(nl == std::string_view::npos ? in.size() : nl + 1);
    return l;
  };
  const std::string templ(line().substr(0, 60));
  const std::string colours(line().substr(0, 60));

  set_color(colours);
  const std::string query = color_query();
  if (parse_color(query).attr[0] != current_color().attr[0]) std::abort();

  UiSettings& settings = ui_settings();
  const uint8_t switches = in.empty() ? 0 : static_cast<uint8_t>(in[0]);
  settings.confirm = switches & 1;
  settings.exit_at_edges = switches & 2;
  settings.insert = switches & 4;

  std::vector<int> keys;
  for (char c : in) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (b != 0) keys.push_back(b == 0x7F ? key::kAltF : b);
  }

  std::string text = "Abies alba Mill.    ";
  std::string code = "ABIEALBA";
  double cover = 12.5;
  int hot = 0;
  hot_keys().bind(key::kAltF, [&] { ++hot; code = "XXXXXXXX"; });

  Form form;
  set_cursor(3, 70);
  form.add(2, 70, text, templ);
  form.add_after(code, "@K!");
  form.add(4, 75, FieldBinding::number(cover, 6, 2));
  keyboard().stuff(keys);
  try {
    form.read();
  } catch (const NoMoreKeys&) {
  }
  hot_keys().clear();
  keyboard().clear();
  if (form.pending() != 0) std::abort();
  // An edited text keeps at least its width (a longer template may widen it).
  if (text.size() < 20 || code.size() != 8) std::abort();
  if (cursor_col() < 0 || cursor_col() > VirtualScreen::kCols) std::abort();
  return 0;
}
