#include "ui/form_input.h"

#include <algorithm>

#include "platform/cp437.h"
#include "ui/console.h"
#include "ui/hot_keys.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/screen_services.h"
#include "ui/ui_settings.h"
#include "ui/vscreen.h"

namespace orvex::ui {

namespace {

// Template characters that stand for an input position; every other
// character of a template is fixed text.
bool is_input_position(char m) {
  switch (m) {
    case 'X': case '!': case '9': case '#': case 'A': case 'N': case 'L': case 'Y':
      return true;
    default:
      return false;
  }
}

bool is_letter(uint8_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  // ä ö ü Ä Ö Ü ß and the other accented letters of the code page
  return (c >= 0x80 && c <= 0xA5) || c == 0xE1;
}

bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }

// The character a position takes for a typed key, or 0 when it refuses it.
uint8_t accept(char m, uint8_t c, bool numeric, bool upper) {
  uint8_t out = upper ? cp437::upper(c) : c;
  switch (m) {
    case 'X': return out;
    case '!': return cp437::upper(c);
    case '9':
      if (is_digit(c)) return c;
      return (numeric && (c == '-' || c == '+')) ? c : 0;
    case '#': return (is_digit(c) || c == ' ' || c == '-' || c == '+') ? c : 0;
    case 'A': return is_letter(c) ? out : 0;
    case 'N': return (is_letter(c) || is_digit(c)) ? out : 0;
    case 'L': {
      uint8_t u = cp437::upper(c);
      return (u == 'T' || u == 'F' || u == 'Y' || u == 'N') ? u : 0;
    }
    case 'Y': {
      uint8_t u = cp437::upper(c);
      return (u == 'Y' || u == 'N') ? u : 0;
    }
    default: return 0;
  }
}

// The number in an edit buffer: blanks and fixed characters are ignored, a
// comma counts as the decimal point, a minus anywhere makes it negative, and
// whatever is not a number gives 0.
double parse_number(const std::string& buffer) {
  bool negative = false, point = false;
  double value = 0, scale = 1;
  for (char ch : buffer) {
    if (ch == '-') {
      negative = true;
    } else if (ch == '.' || ch == ',') {
      point = true;
    } else if (ch >= '0' && ch <= '9') {
      if (point) {
        scale /= 10;
        value += (ch - '0') * scale;
      } else {
        value = value * 10 + (ch - '0');
      }
    }
  }
  return negative ? -value : value;
}

}  // namespace

// ---- FieldBinding ----------------------------------------------------------

FieldBinding::FieldBinding(std::string& var)
    : get_text_([&var] { return var; }), set_text_([&var](const std::string& v) { var = v; }) {}

FieldBinding::FieldBinding(std::function<std::string()> get,
                           std::function<void(const std::string&)> set)
    : get_text_(std::move(get)), set_text_(std::move(set)) {}

FieldBinding FieldBinding::number(double& var, int width, int decimals) {
  return number([&var] { return var; }, [&var](double v) { var = v; }, width, decimals);
}

FieldBinding FieldBinding::number(std::function<double()> get, std::function<void(double)> set,
                                  int width, int decimals) {
  FieldBinding b;
  b.numeric_ = true;
  b.width_ = width;
  b.decimals_ = decimals;
  b.get_number_ = std::move(get);
  b.set_number_ = std::move(set);
  return b;
}

// ---- Placing fields --------------------------------------------------------

void Form::add(int row, int col, FieldBinding binding, std::string_view templ, Validation valid) {
  Field f{row, col, std::move(binding), {}, false, false, std::move(valid), enhanced_attr()};

  // A function part ("@!", "@K", "@K!") ends at the first blank; the rest
  // is the per-position template.
  std::string_view picture = templ;
  if (!picture.empty() && picture.front() == '@') {
    size_t blank = picture.find(' ');
    std::string_view functions = picture.substr(1, blank == std::string_view::npos ? picture.npos : blank - 1);
    for (char ch : functions) {
      uint8_t u = cp437::upper(static_cast<uint8_t>(ch));
      if (u == '!') f.upper = true;
      if (u == 'K') f.clear_first = true;
    }
    picture = blank == std::string_view::npos ? std::string_view{} : picture.substr(blank + 1);
  }

  if (!picture.empty()) {
    f.mask.assign(picture);
    // Template letters are accepted in either case.
    for (char& m : f.mask) {
      char u = static_cast<char>(cp437::upper(static_cast<uint8_t>(m)));
      if (is_input_position(u)) m = u;
    }
    if (f.binding.numeric_) {
      f.binding.width_ = static_cast<int>(f.mask.size());
      size_t point = f.mask.find('.');
      f.binding.decimals_ =
          point == std::string::npos ? 0 : static_cast<int>(f.mask.size() - point - 1);
    }
  } else if (f.binding.numeric_) {
    const int w = std::max(f.binding.width_, 1);
    const int d = std::clamp(f.binding.decimals_, 0, w > 1 ? w - 2 : 0);
    f.binding.width_ = w;
    f.binding.decimals_ = d;
    f.mask.assign(w, '9');
    if (d > 0) f.mask[w - d - 1] = '.';
  } else {
    f.mask.assign(f.binding.get_text_().size(), 'X');
  }

  show(f, load(f));
  fields_.push_back(std::move(f));
}

void Form::add_after(FieldBinding binding, std::string_view templ, Validation valid) {
  add(cursor_row(), cursor_col() + kWriteAfterGap, std::move(binding), templ, std::move(valid));
}

// ---- One field -------------------------------------------------------------

// The edit buffer of a field: its value laid over the template, fixed
// characters in their places, upper-casing applied.
std::string Form::load(const Field& f) const {
  const size_t w = f.mask.size();
  std::string buf;
  if (f.binding.numeric_) {
    buf = format_number(f.binding.get_number_(), f.binding.width_, f.binding.decimals_);
    buf.resize(w, ' ');
    return buf;
  }
  buf = f.binding.get_text_();
  buf.resize(w, ' ');
  for (size_t i = 0; i < w; ++i) {
    const char m = f.mask[i];
    if (!is_input_position(m))
      buf[i] = m;
    else if (m == '!' || f.upper)
      buf[i] = cp437::upper(buf[i]);
  }
  return buf;
}

void Form::show(const Field& f, const std::string& buffer) const {
  write_at_attr(f.row, f.col, buffer, f.attr);
}

void Form::store(Field& f, const std::string& buffer) {
  if (f.binding.numeric_) {
    f.binding.set_number_(parse_number(buffer));
    return;
  }
  std::string value = buffer;
  // A template shorter than the value edits only its beginning.
  const std::string old = f.binding.get_text_();
  if (old.size() > value.size()) value += old.substr(value.size());
  f.binding.set_text_(value);
}

// Edits one field until a key leaves it.  `direction` is how the cursor
// arrived (+1 forward, -1 backward): a field without input positions is
// passed over that way.
Form::Exit Form::edit(Field& f, int direction) {
  const int w = static_cast<int>(f.mask.size());
  std::vector<int> positions;
  for (int i = 0; i < w; ++i)
    if (is_input_position(f.mask[i])) positions.push_back(i);
  if (positions.empty()) return direction < 0 ? kPrevious : kNext;

  const bool numeric = f.binding.numeric_;
  const int point = numeric ? static_cast<int>(f.mask.find('.')) : -1;
  std::string original = load(f);
  std::string buf = original;
  bool changed = false;
  // A number field is typed anew like an @K field: its first character
  // starts an empty number instead of overwriting the formatted digits.
  bool clear = f.clear_first || numeric;
  int pos = positions.front();
  // In confirm mode, after the last position was typed the field is full:
  // the cursor stays on that position and further characters are refused
  // until a key moves the cursor.
  bool full = false;

  auto next_pos = [&](int p) {
    for (int q : positions)
      if (q > p) return q;
    return -1;
  };
  auto prev_pos = [&](int p) {
    int found = -1;
    for (int q : positions)
      if (q < p) found = q;
    return found;
  };
  // The run of input positions from p up to the next fixed character.
  auto run_end = [&](int p) {
    int e = p;
    while (e + 1 < w && is_input_position(f.mask[e + 1])) ++e;
    return e;
  };
  auto blank_all = [&] {
    for (int q : positions) buf[q] = ' ';
  };

  for (;;) {
    show(f, buf);
    // A field reaching past the right edge is edited blind there; the
    // cursor stays on the screen.
    set_cursor(f.row, std::min(f.col + pos, VirtualScreen::kCols - 1));
    const int k = keyboard().wait();
    const bool was_full = full;
    full = false;

    if (hot_keys().ready(k)) {
      // The procedure sees what was typed so far and may change the value;
      // the field then shows the value as it is afterwards.
      if (changed) store(f, buf);
      hot_keys().dispatch(k);
      original = buf = load(f);
      changed = false;
      continue;
    }

    Exit exit = kStay;
    switch (k) {
      case key::kEsc:
        show(f, load(f));
        return kEscape;
      case key::kEnter:
      case key::kDown:
      case key::kTab:
        exit = kNext;
        break;
      case key::kUp:
        exit = kPrevious;
        break;
      case key::kPgUp:
      case key::kPgDn:
      case key::kCtrlEnd:
        exit = kEndAll;
        break;
      case key::kIns:
        ui_settings().insert = !ui_settings().insert;
        full = was_full;
        break;
      case key::kLeft:
        if (int p = prev_pos(pos); p >= 0) pos = p;
        clear = false;
        break;
      case key::kRight:
        if (int p = next_pos(pos); p >= 0) pos = p;
        clear = false;
        break;
      case key::kHome:
        pos = positions.front();
        clear = false;
        break;
      case key::kEnd: {
        // One past the last character typed, or the last position.
        int last = -1;
        for (int q : positions)
          if (buf[q] != ' ') last = q;
        int p = last < 0 ? positions.front() : next_pos(last);
        pos = p < 0 ? positions.back() : p;
        clear = false;
        break;
      }
      case key::kCtrlLeft: {
        // Start of the word before the cursor.
        int p = prev_pos(pos);
        while (p >= 0 && buf[p] == ' ') p = prev_pos(p);
        while (p >= 0 && prev_pos(p) >= 0 && buf[prev_pos(p)] != ' ') p = prev_pos(p);
        if (p >= 0) pos = p;
        clear = false;
        break;
      }
      case key::kCtrlRight: {
        // Start of the next word.
        int p = pos;
        while (p >= 0 && buf[p] != ' ') p = next_pos(p);
        while (p >= 0 && buf[p] == ' ') p = next_pos(p);
        if (p >= 0) pos = p;
        clear = false;
        break;
      }
      case key::kBackspace: {
        clear = false;
        if (!was_full) {  // a full field loses the character just typed
          int p = prev_pos(pos);
          if (p < 0) break;
          pos = p;
        }
        [[fallthrough]];
      }
      case key::kDel: {
        clear = false;
        const int e = run_end(pos);
        for (int q = pos; q < e; ++q) buf[q] = buf[q + 1];
        buf[e] = ' ';
        changed = true;
        break;
      }
      case key::kCtrlY:
        for (int q : positions)
          if (q >= pos) buf[q] = ' ';
        changed = true;
        clear = false;
        break;
      case key::kCtrlU:
        buf = original;
        changed = false;
        clear = false;
        break;
      default: {
        if (k < 32 || k > 255 || k == 127) break;  // keys without a meaning here
        if (was_full) {
          full = true;
          break;
        }
        const uint8_t c = static_cast<uint8_t>(k);
        if (clear) {
          blank_all();
          pos = positions.front();
          clear = false;
          changed = true;
        }
        if (numeric && (c == '.' || c == ',')) {
          // The digits typed so far move before the decimal point; the
          // cursor goes to the first decimal.
          if (point < 0) break;
          std::string digits;
          for (int q = 0; q < point; ++q)
            if (buf[q] != ' ') digits += buf[q];
          std::string left(point, ' ');
          std::copy(digits.begin(), digits.end(), left.end() - static_cast<long>(digits.size()));
          std::copy(left.begin(), left.end(), buf.begin());
          pos = point + 1;
          changed = true;
          break;
        }
        const uint8_t put = accept(f.mask[pos], c, numeric, f.upper);
        if (!put) break;
        if (ui_settings().insert) {
          const int e = run_end(pos);
          for (int q = e; q > pos; --q) buf[q] = buf[q - 1];
        }
        buf[pos] = static_cast<char>(put);
        changed = true;
        if (int p = next_pos(pos); p >= 0) {
          pos = p;
        } else if (!ui_settings().confirm) {
          exit = kNext;  // typing past the end leaves the field like Enter
        } else {
          full = true;
        }
        break;
      }
    }
    if (exit == kStay) continue;

    // Leaving the field: store, then validate; a refusal keeps the cursor
    // here.  The validation may change the variable, so the field is shown
    // from it afterwards.
    if (changed) store(f, buf);
    const bool ok = !f.valid || f.valid();
    original = buf = load(f);
    changed = false;
    if (ok) {
      show(f, buf);
      return exit;
    }
  }
}

// ---- The form --------------------------------------------------------------

int Form::read() {
  // The fields are discarded however the input ends, also when no key can
  // come any more or the program is ended from a hot key.
  struct Discard {
    std::vector<Field>& fields;
    ~Discard() { fields.clear(); }
  } discard{fields_};

  // Step 1: every pending field in its colour with its current value.
  for (const Field& f : fields_) show(f, load(f));

  const bool any_input = std::any_of(fields_.begin(), fields_.end(), [](const Field& f) {
    return std::any_of(f.mask.begin(), f.mask.end(), is_input_position);
  });
  const int n = static_cast<int>(fields_.size());
  int current = 0;
  int direction = 1;
  while (any_input && current >= 0 && current < n) {
    const Exit e = edit(fields_[current], direction);
    if (e == kEscape || e == kEndAll) break;
    // Enter, and typing past the end, leave the last field for good; Down
    // and Tab only with the edge switch.
    const int how = keyboard().last_key();
    const bool by_enter = e == kNext && how != key::kDown && how != key::kTab;
    direction = e == kPrevious ? -1 : 1;
    const int target = current + direction;
    if (target < 0) {
      // Up in the first field.
      if (ui_settings().exit_at_edges) break;
      direction = 1;
      continue;
    }
    if (target >= n) {
      // Down in the last field ends only with the edge switch; Enter and
      // typing past the end always end.
      if (ui_settings().exit_at_edges || by_enter) break;
      direction = -1;
      continue;
    }
    current = target;
  }
  return keyboard().last_key();
}

}  // namespace orvex::ui
