// Escape-sequence decoding: a table of byte sequences as xterm, tmux, rxvt
// and the Linux console send them, and the key codes they must give.
#include "terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/keys.h"

namespace orvex::terminal {
namespace {

namespace key = ui::key;
using S = KeyDecodeStatus;

struct Case {
  const char* bytes;
  int key;
  const char* what;
};

TEST(TerminalKeys, DecodesSequencesOfTheCommonTerminals) {
  const std::vector<Case> cases = {
      // Cursor keys: normal and application mode (tmux sends either).
      {"\x1b[A", key::kUp, "up"},
      {"\x1b[B", key::kDown, "down"},
      {"\x1b[C", key::kRight, "right"},
      {"\x1b[D", key::kLeft, "left"},
      {"\x1bOA", key::kUp, "up ss3"},
      {"\x1bOB", key::kDown, "down ss3"},
      {"\x1bOC", key::kRight, "right ss3"},
      {"\x1bOD", key::kLeft, "left ss3"},
      {"\x1b[1;2A", key::kUp, "shift+up is up"},
      // Home/End: xterm letters, vt220 tilde numbers, rxvt 7/8.
      {"\x1b[H", key::kHome, "home"},
      {"\x1b[F", key::kEnd, "end"},
      {"\x1bOH", key::kHome, "home ss3"},
      {"\x1bOF", key::kEnd, "end ss3"},
      {"\x1b[1~", key::kHome, "home tilde (tmux/screen)"},
      {"\x1b[4~", key::kEnd, "end tilde (tmux/screen)"},
      {"\x1b[7~", key::kHome, "home rxvt"},
      {"\x1b[8~", key::kEnd, "end rxvt"},
      // Editing and paging keys.
      {"\x1b[2~", key::kIns, "ins"},
      {"\x1b[3~", key::kDel, "del"},
      {"\x1b[5~", key::kPgUp, "pgup"},
      {"\x1b[6~", key::kPgDn, "pgdn"},
      // F1 in its many spellings.
      {"\x1bOP", key::kF1, "f1 xterm"},
      {"\x1b[11~", key::kF1, "f1 vt220/rxvt"},
      {"\x1b[[A", key::kF1, "f1 linux console"},
      {"\x1b[1;5P", key::kF1, "ctrl+f1 counts as f1"},
      // Ctrl with the paging and cursor keys: xterm/tmux and rxvt.
      {"\x1b[5;5~", key::kCtrlPgUp, "ctrl+pgup"},
      {"\x1b[6;5~", key::kCtrlPgDn, "ctrl+pgdn"},
      {"\x1b[1;5H", key::kCtrlHome, "ctrl+home"},
      {"\x1b[1;5F", key::kCtrlEnd, "ctrl+end"},
      {"\x1b[1;5D", key::kCtrlLeft, "ctrl+left"},
      {"\x1b[1;5C", key::kCtrlRight, "ctrl+right"},
      {"\x1b[1;6D", key::kCtrlLeft, "ctrl+shift+left"},
      {"\x1b[1;3D", key::kLeft, "alt+left is left"},
      {"\x1b[5^", key::kCtrlPgUp, "ctrl+pgup rxvt"},
      {"\x1b[6^", key::kCtrlPgDn, "ctrl+pgdn rxvt"},
      {"\x1b[7^", key::kCtrlHome, "ctrl+home rxvt"},
      {"\x1b[8^", key::kCtrlEnd, "ctrl+end rxvt"},
      {"\x1bOd", key::kCtrlLeft, "ctrl+left rxvt"},
      {"\x1bOc", key::kCtrlRight, "ctrl+right rxvt"},
      {"\x1b[1~", key::kHome, "home"},
      {"\x1b[1;5~", key::kCtrlHome, "ctrl+home tilde"},
      {"\x1b[4;5~", key::kCtrlEnd, "ctrl+end tilde"},
      {"\x1bO5D", key::kCtrlLeft, "ctrl+left old xterm"},
      // Alt-F as an escape prefix; Ctrl-F and other control bytes as they are.
      {"\x1b" "f", key::kAltF, "alt+f"},
      {"\x1b" "F", key::kAltF, "alt+shift+f"},
      {"\x06", key::kCtrlF, "ctrl+f"},
      {"\r", key::kEnter, "enter"},
      {"\n", key::kEnter, "enter as line feed"},
      {"\t", key::kTab, "tab"},
      {"\x7f", key::kBackspace, "backspace (DEL byte)"},
      {"\x08", key::kBackspace, "backspace (BS byte)"},
      {"\x1bOM", key::kEnter, "keypad enter"},
      {"\x1bOq", '1', "keypad 1"},
      // Characters, UTF-8 letters to code page 437.
      {"a", 'a', "ascii"},
      {"{", '{', "brace"},
      {"\xc3\xa4", 0x84, "ä"},
      {"\xc3\xb6", 0x94, "ö"},
      {"\xc3\xbc", 0x81, "ü"},
      {"\xc3\x84", 0x8E, "Ä"},
      {"\xc3\x96", 0x99, "Ö"},
      {"\xc3\x9c", 0x9A, "Ü"},
      {"\xc3\x9f", 0xE1, "ß"},
      {"\xc3\xa9", 0x82, "é"},
  };
  for (const auto& c : cases) {
    const std::string bytes = c.bytes;
    const KeyDecode d = decode_key(bytes, false);
    EXPECT_EQ(d.status, S::kKey) << c.what;
    EXPECT_EQ(d.key, c.key) << c.what;
    EXPECT_EQ(d.length, bytes.size()) << c.what;
    // Whatever follows a complete key is left for the next call.
    const KeyDecode followed = decode_key(bytes + "x", false);
    EXPECT_EQ(followed.key, c.key) << c.what << " followed by x";
    EXPECT_EQ(followed.length, bytes.size()) << c.what << " followed by x";
  }
}

TEST(TerminalKeys, PrefixesWaitUntilTheEscapeDelayHasPassed) {
  // Every proper prefix of a multi-byte key asks for more bytes...
  for (const char* seq : {"\x1b[1;5D", "\x1b[5~", "\x1bOP", "\x1b[[A", "\xc3\xa4", "\xe2\x94\x8c"}) {
    const std::string s = seq;
    for (size_t n = 1; n < s.size(); ++n)
      EXPECT_EQ(decode_key(s.substr(0, n), false).status, S::kNeedMore) << n << " bytes of " << s.substr(1);
  }
  // ...and once no more are coming, a lone ESC is the Esc key and a cut-off
  // sequence is dropped whole instead of turning into typed characters.
  KeyDecode d = decode_key("\x1b", true);
  EXPECT_EQ(d.status, S::kKey);
  EXPECT_EQ(d.key, key::kEsc);
  d = decode_key("\x1b[1;5", true);
  EXPECT_EQ(d.status, S::kIgnored);
  EXPECT_EQ(d.length, 5u);
  d = decode_key("\xc3", true);
  EXPECT_EQ(d.status, S::kIgnored);
  EXPECT_EQ(d.length, 1u);
  EXPECT_EQ(decode_key("", true).status, S::kNeedMore);
}

TEST(TerminalKeys, EscFollowedByAnotherKeyIsTwoKeys) {
  // Esc typed quickly before Enter, another Esc, or a letter the terminal sent
  // as UTF-8: the first key is Esc, the rest stays.
  for (const char* seq : {"\x1b\r", "\x1b\x1b", "\x1b\xc3\xa4"}) {
    const KeyDecode d = decode_key(seq, false);
    EXPECT_EQ(d.status, S::kKey);
    EXPECT_EQ(d.key, key::kEsc);
    EXPECT_EQ(d.length, 1u);
  }
}

TEST(TerminalKeys, KeysWithoutACodeAreSwallowedWhole) {
  struct Ignored {
    const char* bytes;
    size_t length;
  };
  const Ignored cases[] = {
      {"\x1b[Z", 3},         // Shift+Tab
      {"\x1b[15~", 5},       // F5
      {"\x1b[?1;2c", 7},     // a device-attributes reply
      {"\x1b" "x", 2},       // Alt+X
      {"\x1bOS", 3},         // F4
      {"\xe2\x82\xac", 3},   // euro sign: not in the code page
      {"\xe2\x86\x90", 3},   // left arrow glyph: would otherwise be key 27 (Esc)
      {"\x80", 1},           // stray continuation byte
      {"\xc3(", 1},          // broken UTF-8: the next byte is kept
  };
  for (const auto& c : cases) {
    const std::string_view bytes(c.bytes);
    const KeyDecode d = decode_key(bytes, false);
    EXPECT_EQ(d.status, S::kIgnored) << bytes.substr(1);
    EXPECT_EQ(d.length, c.length) << bytes.substr(1);
  }
  EXPECT_EQ(decode_key(std::string_view("\0", 1), false).status, S::kIgnored);  // Ctrl+Space
}

}  // namespace
}  // namespace orvex::terminal
