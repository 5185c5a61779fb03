#pragma once
// Terminal input bytes to the program's key codes (ui/keys.h).  Pure: no
// terminal, no clock; the front end feeds it what it has read so far and
// decides how long to wait when the answer is "need more".
//
// Understood: the xterm family (CSI and SS3 cursor keys, CSI n ~ editing
// keys, modifier parameters such as ESC [ 1 ; 5 D), what tmux and screen send,
// rxvt's ESC [ n ^ and ESC O d / c, the Linux console's ESC [ [ A for F1, an
// escape prefix for Alt, control bytes (which on this keyboard are key codes
// themselves: Ctrl-S is 19 = Left, Ctrl-F is 6) and UTF-8 letters that code
// page 437 has (ä ö ü Ä Ö Ü ß and the other accented letters).
#include <cstddef>
#include <string_view>

namespace orvex::terminal {

enum class KeyDecodeStatus {
  kKey,       // `key` holds a key code; `length` bytes were used
  kIgnored,   // `length` bytes form something the program has no key for
  kNeedMore,  // the bytes so far are the start of a longer sequence
};

struct KeyDecode {
  KeyDecodeStatus status;
  int key;        // valid with kKey
  size_t length;  // bytes consumed (0 with kNeedMore)
};

// Decodes the first key in `bytes`.  With `final` set no more bytes are coming
// soon (the escape delay has passed): a lone ESC is then the Esc key and an
// unfinished sequence is dropped rather than waited for.  Never returns
// kNeedMore when `final` is set or `bytes` is non-empty and complete.
KeyDecode decode_key(std::string_view bytes, bool final);

}  // namespace orvex::terminal
