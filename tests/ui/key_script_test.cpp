// Key scripts: the parser's syntax, and the order in which script keys,
// stuffed keys and dumps meet the program.
#include "ui/key_script.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/script_driver.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/vscreen.h"

namespace orvex::ui {
namespace {

using testsupport::ScriptDriver;

std::vector<int> keys_of(std::string_view script) {
  std::vector<int> out;
  for (const auto& s : parse_key_script(script)) out.push_back(s.key ? s.key : -1);
  return out;
}

TEST(KeyScript, ParsesCharactersNamesAndComments) {
  struct Case {
    const char* script;
    std::vector<int> keys;  // -1 marks a dump
  };
  const Case cases[] = {
      {"ab 1", {'a', 'b', ' ', '1'}},
      {"a\nb\r\nc\n", {'a', 'b', 'c'}},                   // line breaks are no keys
      {"# comment {Nonsense}\nx", {'x'}},                 // comments are not parsed
      {"x # y", {'x', ' ', '#', ' ', 'y'}},               // only at the start of a line
      {"{{}{Space}", {'{', '}', ' '}},
      {"äöüÄÖÜß", {0x84, 0x94, 0x81, 0x8E, 0x99, 0x9A, 0xE1}},
      {"{Enter}{Esc}{Up}{Down}{Left}{Right}", {13, 27, 5, 24, 19, 4}},
      {"{PgUp}{PgDn}{Home}{End}{Ins}{Del}{Bs}{Tab}{F1}", {18, 3, 1, 6, 22, 7, 8, 9, key::kF1}},
      {"{Ctrl+PgUp}{Ctrl+PgDn}{Ctrl+Home}{Ctrl+End}{Ctrl+Left}{Ctrl+Right}", {31, 30, 29, 23, 26, 2}},
      {"{Alt+F}{Ctrl+F}{Ctrl+U}{Ctrl+Y}{enter}{ESC}", {289, 6, 21, 25, 13, 27}},
      {"a{Dump:first.txt}b", {'a', -1, 'b'}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(keys_of(c.script), c.keys) << c.script;
  EXPECT_EQ(parse_key_script("{Dump:menu-1.txt}")[0].dump_name, "menu-1.txt");
}

TEST(KeyScript, ReportsErrorsWithTheirLine) {
  struct Case {
    const char* script;
    int line;
    const char* mentions;
  };
  const Case cases[] = {
      {"ab\n{Entr}", 2, "{Entr}"},
      {"{Enter", 1, "'{'"},
      {"{Ent\ner}", 1, "'{'"},          // a name does not run over a line break
      {"x\n\n{Dump:}", 3, "Dateiname"},
      {"{Dump:../x}", 1, "Dateiname"},
      {"{Dump:a/b}", 1, "Dateiname"},
      {"1 €", 1, "€"},                  // no code page 437 character
      {"#\n\xC3(", 2, "UTF-8"},
  };
  for (const auto& c : cases) {
    try {
      parse_key_script(c.script);
      ADD_FAILURE() << "no error for " << c.script;
    } catch (const KeyScriptError& e) {
      EXPECT_EQ(e.line(), c.line) << c.script;
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
  }
}

// A small "program": draws the key it got, until Esc.
void echo_until_esc() {
  for (int n = 0;; ++n) {
    const int k = keyboard().wait();
    if (k == key::kEsc) return;
    screen().put(0, n, static_cast<uint8_t>(k), 0x1E);
  }
}

TEST(KeyScript, StuffedKeysComeBeforeTheScriptsNextKey) {
  testsupport::reset_ui();
  ScriptDriver keys("ab{Esc}");
  keyboard().stuff("xy");
  EXPECT_TRUE(keys.run(echo_until_esc));
  EXPECT_EQ(ScriptDriver::text(0, 0, 5), "xyab ");
  EXPECT_EQ(ScriptDriver::attr(0, 0), 0x1E);
  EXPECT_EQ(keyboard().last_key(), key::kEsc);
  // Polling never takes a script key: they come only when the program waits.
  EXPECT_EQ(keyboard().poll(), 0);
}

TEST(KeyScript, DumpShowsTheScreenAfterThePrecedingKeysWereHandled) {
  testsupport::reset_ui();
  ScriptDriver keys("{Dump:start}a{Dump:after-a}bä{Dump:end}");
  EXPECT_FALSE(keys.run(echo_until_esc));  // the script runs out while waiting
  ASSERT_EQ(keys.dumps().size(), 3u);
  auto first_row = [&](const char* name) { return keys.dumps().at(name).substr(0, 3); };
  EXPECT_EQ(first_row("start"), "   ");
  EXPECT_EQ(first_row("after-a"), "a  ");
  EXPECT_EQ(keys.dumps().at("end").substr(0, 4), "abä");  // UTF-8: ä is two bytes
  EXPECT_EQ(keys.keys_left(), 0u);
}

TEST(KeyScript, RunningOutCallsTheEndHandlerWithTheScreenAsDrawn) {
  testsupport::reset_ui();
  std::string final_dump;
  int dumps = 0;
  KeyScriptFrontend fe(parse_key_script("q{Dump:x}"),
                       [&](const std::string&, const VirtualScreen&) { ++dumps; },
                       [&](const VirtualScreen& s) { final_dump = s.dump(true); });
  Frontend* previous = frontend();
  set_frontend(&fe);
  EXPECT_THROW(echo_until_esc(), NoMoreKeys);
  set_frontend(previous);
  EXPECT_EQ(dumps, 1);  // the pending dump is written before the end
  EXPECT_EQ(final_dump.substr(0, 1), "q");
  // 25 rows of characters and 25 of attributes, 80 cells each.
  EXPECT_EQ(final_dump.size(), 25u * 81u + 25u * 161u);
  EXPECT_EQ(final_dump.substr(25 * 81, 4), "1E07");
}

}  // namespace
}  // namespace orvex::ui
