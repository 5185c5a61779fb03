/*
 * Turns key-script text into a list of steps and replays them as a front end. parse_key_script
 * splits the text into lines, drops comment lines and a trailing carriage return, and parse_line
 * turns each character or braced name into a key code or a dump step. KeyScriptFrontend hands out
 * one key per wait_key call. The dump steps in front of a key are written just before that key is
 * returned, from the screen last presented. When no key is left, the end handler is called and
 * NoMoreKeys is thrown.
 */
#include "ui/key_script.h"

#include <utility>

#include "platform/cp437.h"
#include "ui/keys.h"

namespace orvex::ui {

namespace {

struct NamedKey {
  std::string_view name;
  int code;
};

// Names are found by a linear scan that ignores ASCII case, so the order of the entries has no
// effect on lookup.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", key::kEnter},         {"Esc", key::kEsc},
    {"Up", key::kUp},               {"Down", key::kDown},
    {"Left", key::kLeft},           {"Right", key::kRight},
    {"PgUp", key::kPgUp},           {"PgDn", key::kPgDn},
    {"Home", key::kHome},           {"End", key::kEnd},
    {"Ins", key::kIns},             {"Del", key::kDel},
    {"Bs", key::kBackspace},        {"Tab", key::kTab},
    {"F1", key::kF1},               {"Ctrl+PgUp", key::kCtrlPgUp},
    {"Ctrl+PgDn", key::kCtrlPgDn},  {"Ctrl+Home", key::kCtrlHome},
    {"Ctrl+End", key::kCtrlEnd},    {"Ctrl+Left", key::kCtrlLeft},
    {"Ctrl+Right", key::kCtrlRight}, {"Alt+F", key::kAltF},
    {"Ctrl+F", key::kCtrlF},        {"Ctrl+U", key::kCtrlU},
    {"Ctrl+Y", key::kCtrlY},        {"Space", ' '},
};

// Only ASCII letters are folded; every other byte must match exactly.
bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// A dump name becomes a file name in the dump directory: no directories, so a
// script cannot write anywhere else.
bool valid_dump_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

// Decodes one UTF-8 character at line[i]; returns its length, 0 if invalid.
size_t utf8_char(std::string_view line, size_t i, char32_t& cp) {
  const auto lead = static_cast<unsigned char>(line[i]);
  size_t n;
  if (lead < 0x80) { cp = lead; return 1; }
  // Leads 0xC0, 0xC1 and those above 0xF4 are refused. For example "é" is C3 A9: n = 2 and cp =
  // 0x03, then (0x03 << 6) | 0x29 = 0xE9.
  if (lead >= 0xC2 && lead <= 0xDF) { n = 2; cp = lead & 0x1F; }
  else if (lead >= 0xE0 && lead <= 0xEF) { n = 3; cp = lead & 0x0F; }
  else if (lead >= 0xF0 && lead <= 0xF4) { n = 4; cp = lead & 0x07; }
  else return 0;
  // A character cut off by the end of the line counts as invalid rather than being read past the
  // line.
  if (i + n > line.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(line[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  return n;
}

void parse_line(std::string_view line, int line_no, std::vector<ScriptStep>& out) {
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == '{') {
      // "{{" gives a literal '{'. A lone '}' needs no escape, because only '{' opens a name.
      if (i + 1 < line.size() && line[i + 1] == '{') {
        out.push_back({'{', {}});
        i += 2;
        continue;
      }
      const size_t close = line.find('}', i + 1);
      if (close == std::string_view::npos)
        throw KeyScriptError(line_no, "'{' ohne '}' (eine Klammer selbst ist {{)");
      const std::string_view name = line.substr(i + 1, close - i - 1);
      i = close + 1;
      // The prefix is matched ignoring case, while the file name after it keeps its case.
      // "{Dump:}" with nothing after the colon fails valid_dump_name.
      if (name.size() >= 5 && ascii_iequals(name.substr(0, 5), "Dump:")) {
        const std::string_view file = name.substr(5);
        if (!valid_dump_name(file))
          throw KeyScriptError(line_no, "ungültiger Dateiname in {" + std::string(name) + "}");
        // A key of 0 marks a dump step, which is why a NUL character in the text is refused below.
        out.push_back({0, std::string(file)});
        continue;
      }
      bool found = false;
      for (const auto& k : kNamedKeys) {
        if (ascii_iequals(name, k.name)) {
          out.push_back({k.code, {}});
          found = true;
          break;
        }
      }
      if (!found) throw KeyScriptError(line_no, "unbekannter Tastenname {" + std::string(name) + "}");
      continue;
    }
    char32_t cp = 0;
    const size_t n = utf8_char(line, i, cp);
    if (n == 0) throw KeyScriptError(line_no, "ungültiges UTF-8");
    if (cp == 0) throw KeyScriptError(line_no, "NUL-Zeichen");
    // from_unicode gives '?' for characters without a code-page byte. A '?' that came from
    // anything but a real '?' therefore means the character cannot be typed.
    const uint8_t byte = cp437::from_unicode(cp);
    if (byte == '?' && cp != U'?') {
      std::string shown;
      cp437::append_utf8(shown, cp);
      throw KeyScriptError(line_no, "Zeichen '" + shown + "' gibt es in Codepage 437 nicht");
    }
    out.push_back({byte, {}});
    i += n;
  }
}

}  // namespace

KeyScriptError::KeyScriptError(int line, const std::string& message)
    : std::runtime_error("Tastenskript, Zeile " + std::to_string(line) + ": " + message), line_(line) {}

std::vector<ScriptStep> parse_key_script(std::string_view text) {
  std::vector<ScriptStep> steps;
  int line_no = 0;
  size_t pos = 0;
  // The "<=" lets a last line without a newline be parsed. Text ending in a newline gives one
  // more, empty line, which adds no steps.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // CRLF files
    // Only a '#' in the first column marks a comment. Anywhere else it is an ordinary key.
    if (line.empty() || line[0] != '#') parse_line(line, line_no, steps);
    pos = end + 1;
  }
  return steps;
}

KeyScriptFrontend::KeyScriptFrontend(std::vector<ScriptStep> steps, DumpWriter dump, EndHandler on_end)
    : steps_(std::move(steps)), dump_(std::move(dump)), on_end_(std::move(on_end)) {}

int KeyScriptFrontend::wait_key() {
  // The program has drawn and waits: this is the moment the dumps written
  // after the previous key describe.
  while (next_ < steps_.size() && steps_[next_].key == 0) {
    const std::string& name = steps_[next_].dump_name;
    // next_ moves on before dump_ runs, so a writer that throws does not have its dump repeated on
    // the next wait.
    ++next_;
    if (dump_) dump_(name, current());
  }
  // Dump steps at the end of the script are still written by the loop above before the end handler
  // is given the final screen.
  if (next_ >= steps_.size()) {
    if (on_end_) on_end_(current());
    throw NoMoreKeys{};
  }
  return steps_[next_++].key;
}

// Counts key steps only; dump steps still waiting are not keys.
size_t KeyScriptFrontend::keys_left() const {
  size_t n = 0;
  for (size_t i = next_; i < steps_.size(); ++i)
    if (steps_[i].key != 0) ++n;
  return n;
}

}  // namespace orvex::ui
