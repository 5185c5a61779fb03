#include "terminal/terminal_keys.h"

#include <vector>

#include "platform/cp437.h"
#include "ui/keys.h"

namespace orvex::terminal {

namespace key = ui::key;

namespace {

constexpr char kEscByte = 0x1B;

KeyDecode make_key(int k, size_t len) { return {KeyDecodeStatus::kKey, k, len}; }
KeyDecode ignored(size_t len) { return {KeyDecodeStatus::kIgnored, 0, len}; }
KeyDecode need_more() { return {KeyDecodeStatus::kNeedMore, 0, 0}; }

// xterm's modifier parameter is 1 + a bit mask (1 shift, 2 alt, 4 ctrl).
bool has_ctrl(int modifier) { return modifier > 1 && ((modifier - 1) & 4) != 0; }

// The cursor keys of CSI/SS3 sequences ending in a letter.  Only the
// combinations the program knows get their own code; Shift or Alt with a
// cursor key (and Ctrl with Up/Down) count as the plain key.
int letter_key(char final, int modifier) {
  const bool ctrl = has_ctrl(modifier);
  switch (final) {
    case 'A': return key::kUp;
    case 'B': return key::kDown;
    case 'C': return ctrl ? key::kCtrlRight : key::kRight;
    case 'D': return ctrl ? key::kCtrlLeft : key::kLeft;
    case 'H': return ctrl ? key::kCtrlHome : key::kHome;
    case 'F': return ctrl ? key::kCtrlEnd : key::kEnd;
    case 'P': return key::kF1;
    default: return 0;
  }
}

// CSI n ~ (xterm, tmux, Linux console) and rxvt's CSI n ^ (Ctrl) / n $ (Shift).
int tilde_key(int number, bool ctrl) {
  switch (number) {
    case 1: case 7: return ctrl ? key::kCtrlHome : key::kHome;
    case 4: case 8: return ctrl ? key::kCtrlEnd : key::kEnd;
    case 2: return key::kIns;
    case 3: return key::kDel;
    case 5: return ctrl ? key::kCtrlPgUp : key::kPgUp;
    case 6: return ctrl ? key::kCtrlPgDn : key::kPgDn;
    case 11: return key::kF1;
    default: return 0;
  }
}

// Numeric parameters of a CSI sequence ("1;5" -> {1, 5}); empty ones are 0.
std::vector<int> parameters(std::string_view p) {
  std::vector<int> out{0};
  for (char c : p) {
    if (c == ';') {
      out.push_back(0);
    } else if (c >= '0' && c <= '9') {
      if (out.back() < 10000) out.back() = out.back() * 10 + (c - '0');
    }
  }
  return out;
}

KeyDecode decode_csi(std::string_view b, bool final) {
  // b starts with ESC [.
  if (b.size() < 3) return final ? ignored(b.size()) : need_more();
  if (b[2] == '[') {  // Linux console function keys: ESC [ [ A .. E
    if (b.size() < 4) return final ? ignored(b.size()) : need_more();
    return b[3] == 'A' ? make_key(key::kF1, 4) : ignored(4);
  }
  size_t i = 2;
  while (i < b.size() && b[i] >= 0x30 && b[i] <= 0x3F) ++i;  // parameter bytes
  while (i < b.size() && b[i] >= 0x20 && b[i] <= 0x2F) ++i;  // intermediates
  if (i >= b.size()) return final ? ignored(b.size()) : need_more();
  const char last = b[i];
  const size_t len = i + 1;
  if (last < 0x40 || last > 0x7E) return ignored(i);  // broken: drop what came before
  const std::string_view params = b.substr(2, i - 2);
  if (!params.empty() && params[0] >= '<' && params[0] <= '?') return ignored(len);  // private replies
  const std::vector<int> p = parameters(params);
  const int modifier = p.size() > 1 ? p[1] : 1;
  int k = 0;
  if (last == '~') {
    k = tilde_key(p[0], has_ctrl(modifier));
  } else if (last == '^' || last == '$' || last == '@') {  // rxvt: Ctrl, Shift, Ctrl+Shift
    k = tilde_key(p[0], last != '$');
  } else if (last >= 'a' && last <= 'd') {  // rxvt Shift+cursor
    k = letter_key(static_cast<char>(last - 'a' + 'A'), 1);
  } else {
    k = letter_key(last, modifier);
  }
  return k ? make_key(k, len) : ignored(len);
}

KeyDecode decode_ss3(std::string_view b, bool final) {
  // b starts with ESC O.  Some terminals put a modifier in between (ESC O 5 D).
  size_t i = 2;
  while (i < b.size() && ((b[i] >= '0' && b[i] <= '9') || b[i] == ';')) ++i;
  if (i >= b.size()) return final ? ignored(b.size()) : need_more();
  const char last = b[i];
  const size_t len = i + 1;
  const std::vector<int> p = parameters(b.substr(2, i - 2));
  const int modifier = p.size() > 1 ? p[1] : (p[0] ? p[0] : 1);
  switch (last) {
    case 'M': return make_key(key::kEnter, len);  // keypad Enter in application mode
    case 'c': return make_key(key::kCtrlRight, len);  // rxvt Ctrl+Right
    case 'd': return make_key(key::kCtrlLeft, len);   // rxvt Ctrl+Left
    case 'a': return make_key(key::kUp, len);
    case 'b': return make_key(key::kDown, len);
    case 'j': return make_key('*', len);
    case 'k': return make_key('+', len);
    case 'm': return make_key('-', len);
    case 'n': return make_key('.', len);  // keypad decimal key
    case 'o': return make_key('/', len);
    default: break;
  }
  if (last >= 'p' && last <= 'y') return make_key('0' + (last - 'p'), len);  // keypad digits
  const int k = letter_key(last, modifier);
  return k ? make_key(k, len) : ignored(len);
}

KeyDecode decode_escape(std::string_view b, bool final) {
  if (b.size() == 1) return final ? make_key(key::kEsc, 1) : need_more();
  const auto next = static_cast<unsigned char>(b[1]);
  if (next == '[') return decode_csi(b, final);
  if (next == 'O') return decode_ss3(b, final);
  if (next == 'f' || next == 'F') return make_key(key::kAltF, 2);
  // Alt with another printable character: the program has no such key.
  if (next >= 0x20 && next < 0x7F) return ignored(2);
  // ESC followed by a control byte, another ESC or a non-ASCII letter: the
  // Esc key typed just before it.
  return make_key(key::kEsc, 1);
}

KeyDecode decode_utf8(std::string_view b, bool final) {
  const auto lead = static_cast<unsigned char>(b[0]);
  size_t need;
  char32_t cp;
  if (lead >= 0xC2 && lead <= 0xDF) { need = 2; cp = lead & 0x1F; }
  else if (lead >= 0xE0 && lead <= 0xEF) { need = 3; cp = lead & 0x0F; }
  else if (lead >= 0xF0 && lead <= 0xF4) { need = 4; cp = lead & 0x07; }
  else return ignored(1);  // stray continuation byte or invalid lead
  for (size_t i = 1; i < need; ++i) {
    if (i >= b.size()) return final ? ignored(b.size()) : need_more();
    const auto c = static_cast<unsigned char>(b[i]);
    if ((c & 0xC0) != 0x80) return ignored(i);
    cp = (cp << 6) | (c & 0x3F);
  }
  // Only characters of the upper half of the code page are letters one can
  // type; the PC symbols of codes 1-31 would turn into cursor-key codes.
  const uint8_t byte = cp437::from_unicode(cp);
  if (byte < 0x80) return ignored(need);
  return make_key(byte, need);
}

}  // namespace

KeyDecode decode_key(std::string_view bytes, bool final) {
  if (bytes.empty()) return need_more();
  const auto b = static_cast<unsigned char>(bytes[0]);
  if (b == kEscByte) return decode_escape(bytes, final);
  if (b == 0x7F) return make_key(key::kBackspace, 1);  // what most terminals send for Backspace
  if (b == '\n') return make_key(key::kEnter, 1);
  if (b == 0) return ignored(1);
  if (b < 0x80) return make_key(b, 1);  // printable, and control bytes that are key codes here
  return decode_utf8(bytes, final);
}

}  // namespace orvex::terminal
