#include "fileset/scales.h"

#include <string>
#include <vector>

#include "fileset/tables.h"
#include "frame/error_screens.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/text.h"
#include "store/work_areas.h"
#include "ui/dialogs.h"
#include "ui/form_input.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/screen_services.h"

namespace orvex::fileset {

namespace {

using text::trim;
using text::trim_right;

using cp437::lit;
using frame::db;
using frame::settings;

constexpr int kLayers = 10;
constexpr int kCoverValues = 14;
constexpr int kCoverWidth = 4;

store::Area& options() { return db().area(kAreaOptions); }

// The character of `to` at the first position of `c` in `from`; a blank when
// `c` does not occur or `to` is shorter.
char translate(char c, const std::string& from, const std::string& to) {
  const size_t p = from.find(c);
  return p == std::string::npos || p >= to.size() ? ' ' : to[p];
}

// The cover values of DECKDISKRL by position.  Each value stands after one
// blank, so an empty entry shows as two blanks in a row and keeps its place:
// splitting on runs of blanks would move the later values up by one.
std::vector<std::string> cover_entries(std::string_view scale) {
  std::vector<std::string> entries;
  size_t p = 0;
  for (int i = 0; i < kCoverValues; ++i) {
    if (p < scale.size() && scale[p] == ' ') ++p;
    size_t e = scale.find(' ', p);
    if (e == std::string_view::npos) e = scale.size();
    entries.push_back(std::string(scale.substr(p, e - p)));
    p = e;
  }
  return entries;
}

std::string cover_scale_text(const std::vector<std::string>& entries) {
  std::string scale;
  for (const std::string& e : entries) scale += " " + trim(e);
  return scale;
}

}  // namespace

// ---------------------------------------------------------------- conversions

char STR_U2H(char user_code) {
  const store::Area& o = options();
  return translate(user_code, o.get(fld::STRDISKRLI), o.get(fld::STRSKALA));
}

char STR_H2U(char internal_letter) {
  const store::Area& o = options();
  return translate(internal_letter, o.get(fld::STRSKALA), o.get(fld::STRDISKRLI));
}

bool layer_input_ok(std::string_view layer) {
  if (layer.empty()) return false;
  return trim_right(options().get(fld::STRDISKRLI)).find(layer) != std::string::npos;
}

bool cover_input_ok(std::string_view cover) {
  const std::string scale = options().get(fld::DECKDISKRL);
  if (trim(scale).empty()) return true;
  return scale.find(" " + trim(cover) + " ") != std::string::npos;
}

// ---------------------------------------------------------------- dialogs

void OPT_STREDI() {
  frame::RoutineScope routine("OPT_STREDI", __LINE__);
  const frame::Settings& s = settings();
  // 1.
  ui::set_color(s.FARB_AUFKA);
  ui::FLAECHE(3, 12, 17, 66);
  ui::write_at(4, 14, "Benutzerdefinierte Schichtcodes:");

  // 2.
  std::vector<std::string> codes(kLayers);
  ui::Form form;
  for (int i = 0; i < kLayers; ++i) {
    const int row = 6 + i;
    codes[static_cast<size_t>(i)] = std::string(1, STR_H2U(static_cast<char>('A' + i)));
    ui::write_at(row, 17, s.SCHIBEZ[static_cast<size_t>(i)]);
    // Species entry upper-cases the layer typed on its card, so a code is
    // upper-cased here too: a lower-case one could never be entered.
    form.add(row, 15, codes[static_cast<size_t>(i)], "!");
  }

  // 3.
  form.read();
  if (ui::keyboard().last_key() != ui::key::kEsc) {
    // 4. Codes are not checked for uniqueness: with a code given twice the
    // first layer wins when the code is typed.
    std::string skala, diskrli;
    for (int i = 0; i < kLayers; ++i) {
      const std::string& c = codes[static_cast<size_t>(i)];
      if (c.empty() || c[0] == ' ') continue;
      skala += static_cast<char>('A' + i);
      diskrli += cp437::upper(c[0]);
    }
    store::Area& o = options();
    o.replace(fld::STRSKALA, skala);
    o.replace(fld::STRDISKRLI, diskrli);
  }
  ui::set_color(s.FARB_N);
}

void OPT_DECKED() {
  frame::RoutineScope routine("OPT_DECKED", __LINE__);
  const frame::Settings& s = settings();
  // 1.
  ui::set_color(s.FARB_AUFKA);
  ui::FLAECHE(3, 12, 21, 66);
  ui::write_at(4, 14, "Benutzerdefinierte Deckungswerte:");

  // 2.
  std::vector<std::string> values = cover_entries(options().get(fld::DECKDISKRL));
  ui::Form form;
  for (int i = 0; i < kCoverValues; ++i) {
    std::string& v = values[static_cast<size_t>(i)];
    v.resize(kCoverWidth, ' ');
    std::string number = std::to_string(i + 1);
    ui::write_at(6 + i, 14, std::string(3 - number.size(), ' ') + number + ".)");
    form.add_after(v, "XXXX");
  }

  // 3.
  form.read();
  // 4.
  if (ui::keyboard().last_key() != ui::key::kEsc)
    options().replace(fld::DECKDISKRL, cover_scale_text(values));
  ui::set_color(s.FARB_N);
}

void EINGOPTION(int top_row) {
  frame::RoutineScope routine("EINGOPTION", __LINE__);
  const int r = top_row;
  ui::BUTTON3(r, 3, r + 9, 63, 1);

  store::Area& o = options();
  ui::write_at(r + 1, 34, trim(o.get(fld::DECKDISKRL)));
  ui::write_at(r + 2, 34, trim(o.get(fld::STRDISKRLI)));
  ui::write_at(r + 3, 34, std::to_string(static_cast<int>(o.get_number(fld::DECKSOZ))));
  ui::write_at(r + 4, 34, std::to_string(static_cast<int>(o.get_number(fld::DECKVIT))));

  ui::LightBar menu;
  menu.prompt(r + 1, 5, "Deckungswerte:")
      .prompt(r + 2, 5, "Schichten    :")
      .prompt(r + 3, 5, lit("Soziabilität (Stellen): "))
      .prompt(r + 4, 5, lit("Vitalität    (Stellen):"));
  const int choice = menu.run();

  // A digit typed in place over the value shown.
  auto digit_input = [&o](int row, const char* field) {
    ui::Form form;
    form.add(row, 34,
             ui::FieldBinding::number([&o, field] { return o.get_number(field); },
                                      [&o, field](double v) { o.replace(field, v); }, 1, 0),
             "9");
    form.read();
  };

  switch (choice) {
    case 1:
      OPT_DECKED();
      break;
    case 2:
      OPT_STREDI();
      break;
    case 3:
      digit_input(r + 3, fld::DECKSOZ);
      break;
    case 4:
      digit_input(r + 4, fld::DECKVIT);
      break;
    default:
      break;
  }
}

}  // namespace orvex::fileset
