#include "ui/form_input.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "support/script_driver.h"
#include "ui/hot_keys.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/screen_services.h"
#include "ui/ui_settings.h"
#include "ui/vscreen.h"

namespace orvex::ui {
namespace {

using testsupport::ScriptDriver;

class FormInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::reset_ui();
    reset_screen_services();
    set_color("w/b,gr+/gr");
    ui_settings() = UiSettings{};
    hot_keys().clear();
    hot_keys().set_help({});
  }
  void TearDown() override {
    ui_settings() = UiSettings{};
    hot_keys().clear();
    hot_keys().set_help({});
  }
  // Runs the form with the keys; false when it still waited after them.
  static bool run(Form& form, const char* keys) {
    ScriptDriver d(keys);
    return d.run([&] { form.read(); });
  }
};

TEST_F(FormInputTest, TemplatesShapeWhatIsTyped) {
  struct Case {
    const char* value;
    const char* templ;
    const char* keys;
    const char* result;
  };
  const Case cases[] = {
      {"abc  ", "", "xy{Enter}", "xyc  "},                 // overwrite
      {"     ", "!!!!!", "abc{Enter}", "ABC  "},
      {"     ", "@!", "abä{Enter}", "ABÄ  "},
      {"ab   ", "X!X", "xyz{Enter}", "xYz  "},             // per position
      {"     ", "99999", "1a2-{Enter}", "12   "},          // digits only in a text field
      {"hello", "@K", "x{Enter}", "x    "},                // first character clears
      {"hello", "@K", "{Right}x{Enter}", "hxllo"},         // a cursor key first: no clearing
      {"hello", "@K!", "x{Enter}", "X    "},
      {"abcdefghij", "XXX", "12345{Enter}", "123defghij"}, // short template limits input
      {"abcdefghij", "!XX", "xyz{Enter}", "Xyzdefghij"},
      {"abcde", "", "{Right}{Right}{Del}{Enter}", "abde "},
      {"abcde", "", "{Right}{Right}{Bs}{Enter}", "acde "},
      {"ab   ", "", "{End}x{Enter}", "abx  "},             // End: after the last character
      {"ab cd", "", "{End}{Home}x{Enter}", "xb cd"},
      {"ab cd", "", "{Ctrl+Right}x{Enter}", "ab xd"},
      {"abc  ", "", "{Ins}x{Ins}y{Enter}", "xybc "},       // insert, then overwrite
      {"ab", "", "xyz{Enter}", "xy"},                      // full: further characters refused
      {"ab", "", "xy{Bs}z{Enter}", "xz"},                  // full: Backspace takes the last one
      {"12-34", "99-99", "5678{Enter}", "56-78"},          // fixed characters are passed over
      {"abc", "XXX", "d{Esc}", "abc"},                     // Esc: unchanged
  };
  ui_settings().confirm = true;
  for (const Case& c : cases) {
    std::string value = cp437::lit(c.value);
    Form form;
    form.add(5, 10, value, c.templ);
    ASSERT_TRUE(run(form, c.keys)) << c.keys;
    EXPECT_EQ(value, cp437::lit(c.result)) << c.value << " " << c.templ << " " << c.keys;
    ui_settings().insert = false;
  }
}

TEST_F(FormInputTest, NumberFields) {
  struct Case {
    double value;
    int width, decimals;
    const char* templ;
    const char* keys;
    double result;
    const char* shown;
  };
  const Case cases[] = {
      {0, 6, 2, "", "12.5{Enter}", 12.5, " 12.50"},
      {3.25, 6, 2, "", "{Enter}", 3.25, "  3.25"},
      {3.25, 6, 2, "", "7{Enter}", 7, "  7.00"},      // typing starts a new number
      {0, 6, 2, "", "3,75{Enter}", 3.75, "  3.75"},   // comma as decimal point
      {0, 0, 0, "99.99", "1.5{Enter}", 1.5, " 1.50"},
      {0, 5, 0, "", "-42{Enter}", -42, "  -42"},
      {0, 5, 0, "", "4x2{Enter}", 42, "   42"},       // letters refused
      {0, 1, 0, "9", "7{Enter}", 7, "7"},
      {12, 6, 2, "", "{Right}{Right}9{Enter}", 19, " 19.00"},
      {12, 6, 2, "", "{Right}{Right}{Right}9{Enter}", 12.9, " 12.90"},  // the point is passed over
  };
  ui_settings().confirm = true;
  for (const Case& c : cases) {
    double value = c.value;
    Form form;
    form.add(7, 20, FieldBinding::number(value, c.width, c.decimals), c.templ);
    ASSERT_TRUE(run(form, c.keys)) << c.keys;
    EXPECT_DOUBLE_EQ(value, c.result) << c.keys;
    EXPECT_EQ(ScriptDriver::text(7, 20, static_cast<int>(std::string(c.shown).size())), c.shown)
        << c.keys;
  }
}

TEST_F(FormInputTest, FieldsAreShownInTheEnhancedColourWhereTheyArePlaced) {
  std::string name = "Abies alba";
  std::string layer = "B";
  write_at(3, 2, "Name:");
  Form form;
  form.add_after(name);  // one blank after the label
  set_color("n/w,w+/gr");
  form.add(4, 0, layer, "!");
  EXPECT_EQ(form.pending(), 2u);
  EXPECT_EQ(ScriptDriver::text(3, 2, 16), "Name: Abies alba");
  EXPECT_EQ(screen().at(3, 8).attr, 0x6E);
  EXPECT_EQ(screen().at(4, 0).attr, 0x6F);  // the colour current at placing
  ASSERT_TRUE(run(form, "{Enter}{Enter}"));
  EXPECT_EQ(form.pending(), 0u);  // discarded after the input
  EXPECT_EQ(keyboard().last_key(), key::kEnter);
}

TEST_F(FormInputTest, EscInTheMiddleKeepsTheCurrentFieldAndLastKeyIs27) {
  std::string a = "aaa", b = "bbb", c = "ccc";
  Form form;
  form.add(1, 0, a);
  form.add(2, 0, b);
  form.add(3, 0, c);
  ASSERT_TRUE(run(form, "x{Enter}yy{Esc}"));
  EXPECT_EQ(a, "xaa");
  EXPECT_EQ(b, "bbb");
  EXPECT_EQ(c, "ccc");
  EXPECT_EQ(keyboard().last_key(), key::kEsc);
  EXPECT_EQ(ScriptDriver::text(2, 0, 3), "bbb");  // the typing is gone from the screen
}

TEST_F(FormInputTest, LeavingAtTheEdges) {
  struct Case {
    bool edges;
    bool confirm;
    const char* keys;
    const char* a;
    const char* b;
    int last;
  };
  const Case cases[] = {
      {true, true, "{Up}", "aa", "bb", key::kUp},              // Up in the first field
      {true, true, "{Down}{Down}", "aa", "bb", key::kDown},    // Down in the last
      {true, true, "x{Down}y{Up}z{Enter}{Enter}", "za", "yb", key::kEnter},
      {false, true, "{Up}x{Enter}{Enter}", "xa", "bb", key::kEnter},     // stays in the first
      {false, true, "{Down}{Down}y{Enter}", "aa", "yb", key::kEnter},    // stays in the last
      {false, true, "q{PgDn}", "qa", "bb", key::kPgDn},        // PgDn ends from anywhere
      {false, true, "{Ctrl+End}", "aa", "bb", key::kCtrlEnd},
      {false, false, "wxyz", "wx", "yz", 'z'},                 // typing past the end moves on
      {false, true, "wxyz{Enter}{Enter}", "wx", "bb", key::kEnter},  // confirm: stays until a key
  };
  for (const Case& c : cases) {
    ui_settings().exit_at_edges = c.edges;
    ui_settings().confirm = c.confirm;
    std::string a = "aa", b = "bb";
    Form form;
    form.add(1, 0, a);
    form.add(2, 0, b);
    EXPECT_TRUE(run(form, c.keys)) << c.keys;
    EXPECT_EQ(a, c.a) << c.keys;
    EXPECT_EQ(b, c.b) << c.keys;
    EXPECT_EQ(keyboard().last_key(), c.last) << c.keys;
  }
}

TEST_F(FormInputTest, ValidationRefusesAndKeepsTheCursorInTheField) {
  // A layer and a cover input as on the species card: the layer must be one
  // of a list; an empty cover is refused unless the user goes back up.
  ui_settings().confirm = true;
  ui_settings().exit_at_edges = true;
  std::string layer = "A", cover = "    ";
  int layer_checks = 0;
  Form form;
  form.add(16, 13, layer, "!", [&] {
    ++layer_checks;
    if (std::string("ABC").find(layer) != std::string::npos) return true;
    tone(380, 1);
    return false;
  });
  form.add(17, 13, cover, "XXXX", [&] {
    if (keyboard().last_key() == key::kUp || cover != "    ") return true;
    tone(80, 1);
    return false;
  });
  ASSERT_TRUE(run(form, "{Enter}{Enter}{Up}z{Enter}b{Enter}2{Enter}"));
  EXPECT_EQ(layer, "B");
  EXPECT_EQ(cover, "2   ");
  EXPECT_EQ(layer_checks, 3);  // A, Z (refused), B
  ASSERT_EQ(screen().tones().size(), 2u);
  EXPECT_EQ(screen().tones()[0].frequency, 80);   // empty cover
  EXPECT_EQ(screen().tones()[1].frequency, 380);  // Z is no layer
}

TEST_F(FormInputTest, TableFieldsAreWrittenOnlyWhenEdited) {
  std::string stored = "Fagus";
  int writes = 0;
  auto get = [&] { return stored; };
  auto set = [&](const std::string& v) {
    ++writes;
    stored = v;
  };
  Form form;
  form.add(0, 0, FieldBinding(get, set));
  form.add(1, 0, FieldBinding(get, set));
  ASSERT_TRUE(run(form, "{Enter}Q{Enter}"));
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(stored, "Qagus");
}

TEST_F(FormInputTest, HotKeysRunInsteadOfBeingProcessed) {
  std::string value = "abc  ";
  int renames = 0, helps = 0;
  hot_keys().bind(key::kAltF, [&] { ++renames; });
  hot_keys().bind(key::kCtrlF, [&] {
    ++renames;
    value = "zzz  ";  // the field shows the value as the procedure left it
  });
  hot_keys().set_help([&] { ++helps; });
  Form form;
  form.add(2, 2, value);
  ASSERT_TRUE(run(form, "x{Alt+F}{F1}{End}y{Enter}"));
  EXPECT_EQ(renames, 2);
  EXPECT_EQ(helps, 1);
  EXPECT_EQ(value, "zyz  ");  // End (code 6) was taken; the cursor kept its place
  EXPECT_EQ(keyboard().last_key(), key::kEnter);

  // Unbound, End moves again and F1 without a help procedure does nothing.
  hot_keys().clear();
  hot_keys().set_help({});
  value = "ab   ";
  Form again;
  again.add(2, 2, value);
  ASSERT_TRUE(run(again, "{F1}{End}c{Enter}"));
  EXPECT_EQ(value, "abc  ");
}

TEST_F(FormInputTest, AHotKeyIsNotRestartedByItsOwnKey) {
  std::string outer = "o", inner = "i";
  int calls = 0;
  hot_keys().bind(key::kAltF, [&] {
    ++calls;
    Form panel;
    panel.add(10, 10, inner);
    panel.read();  // Alt-F in here is an ordinary (ignored) key
  });
  Form form;
  form.add(0, 0, outer);
  ASSERT_TRUE(run(form, "{Alt+F}{Alt+F}k{Enter}{Enter}"));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(inner, "k");
  EXPECT_EQ(outer, "o");
}

TEST_F(FormInputTest, CtrlUUndoesTheEditsOfTheField) {
  std::string value = "abc";
  Form form;
  form.add(0, 0, value);
  keyboard().stuff({'d', 21, key::kEnter});
  form.read();
  EXPECT_EQ(value, "abc");
}

TEST_F(FormInputTest, FormWithoutInputPositionsEndsAtOnce) {
  std::string empty;
  Form form;
  form.add(0, 0, empty);
  ASSERT_TRUE(run(form, ""));
}

}  // namespace
}  // namespace orvex::ui
