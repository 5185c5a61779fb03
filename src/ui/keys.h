#pragma once
// The program's key codes.  Printable characters are their code page 437
// value; the other keys have the codes below (several share a code, as on the
// original keyboard: Ctrl-F is End, Ctrl-Home is a control code too).

namespace orvex::ui::key {

constexpr int kNone = 0;
constexpr int kHome = 1;
constexpr int kCtrlRight = 2;
constexpr int kPgDn = 3;
constexpr int kRight = 4;
constexpr int kUp = 5;
constexpr int kEnd = 6;
constexpr int kCtrlF = 6;
constexpr int kDel = 7;
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kPgUp = 18;
constexpr int kCtrlU = 21;  // form input: undo the field's edits
constexpr int kLeft = 19;
constexpr int kIns = 22;
constexpr int kCtrlEnd = 23;
constexpr int kDown = 24;
constexpr int kCtrlY = 25;  // form input: clear to the end of the field
constexpr int kCtrlLeft = 26;
constexpr int kEsc = 27;
constexpr int kCtrlHome = 29;
constexpr int kCtrlPgDn = 30;
constexpr int kCtrlPgUp = 31;
constexpr int kF1 = 28;
constexpr int kAltF = 289;

}  // namespace orvex::ui::key
