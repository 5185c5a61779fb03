#include "releve/header_data.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "fileset/tables.h"
#include "frame/area_rows.h"
#include "frame/error_screens.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/text.h"
#include "store/field.h"
#include "store/work_areas.h"
#include "ui/browse.h"
#include "ui/dialogs.h"
#include "ui/form_input.h"
#include "ui/hot_keys.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/screen_services.h"
#include "ui/ui_settings.h"

namespace orvex::releve {

namespace {

using text::trim;
using text::trim_right;
using ui::write_in;

using cp437::lit;
using frame::db;
using frame::settings;
namespace fld = fileset::fld;

// The browse window inside the sunken frame, and its value column (1-based:
// label, value, type, width, decimals).
constexpr int kBrowseTop = 3;
constexpr int kBrowseLeft = 2;
constexpr int kBrowseBottom = 21;
constexpr int kBrowseRight = 77;
constexpr int kValueColumn = 2;

store::Area& header_defs() { return db().area(fileset::kAreaHeaderDef); }
store::Area& releves() { return db().area(fileset::kAreaReleve); }

// Types whose value is typed in the editor; "D" is kept as text like "C".
bool editable(char type) { return type == 'C' || type == 'N' || type == 'D'; }
bool loaded(char type) { return editable(type) || type == 'c' || type == 'n'; }

// The fields of the current header item.
struct Item {
  char type = ' ';
  std::string column;  // FIELD_NAME, trimmed
  int len = 0;         // FIELD_LEN, within the edit buffer's width
  int dec = 0;
};

Item current_item() {
  store::Area& k = header_defs();
  Item item;
  item.type = k.get(fld::FIELD_TYPE).front();
  item.column = trim(k.get(fld::FIELD_NAME));
  const int buffer_width = k.field(k.field_index(fld::KEDEINGABE)).width;
  item.len = std::clamp(static_cast<int>(k.get_number(fld::FIELD_LEN)), 0, buffer_width);
  item.dec = std::max(0, static_cast<int>(k.get_number(fld::FIELD_DEC)));
  return item;
}

// The value part of the edit buffer: its first FIELD_LEN characters.
std::string buffer_value(const Item& item) {
  std::string v = header_defs().get(fld::KEDEINGABE).substr(0, static_cast<size_t>(item.len));
  v.resize(static_cast<size_t>(item.len), ' ');
  return v;
}

// Writes a value over the start of the edit buffer; the rest of the buffer
// stays as it was.
void set_buffer_value(const Item& item, std::string value) {
  store::Area& k = header_defs();
  value.resize(static_cast<size_t>(item.len), ' ');
  std::string buffer = k.get(fld::KEDEINGABE);
  buffer.replace(0, std::min(value.size(), buffer.size()), value);
  k.replace(fld::KEDEINGABE, buffer);
}

// ---------------------------------------------------------------- editor state

struct EditorState {
  // A pass over rows without a value turns at the top of the table; in a
  // table without an item to type it turns at the bottom too, and a pass
  // that meets the other end as well rests there until the user moves.
  bool turned = false;
  bool resting = false;
  ui::RowSource::Bookmark rest_at = 0;
  // An input was opened in this run: the table has an item to type, so a
  // move down past the last row ends the editor instead of turning.
  bool typed_somewhere = false;
  // Screen cell of the value being typed (-1: none), so that a renamed label
  // can be shown beside it at once.
  int input_row = -1;
  int input_col = -1;
  bool renaming = false;
};

EditorState& editor_state() {
  static EditorState state;
  return state;
}

// ---------------------------------------------------------------- rename panel

// New label and export code of the current item.
void rename_panel() {
  frame::RoutineScope routine("KOPFNAME", __LINE__);
  EditorState& st = editor_state();
  store::Area& k = header_defs();
  if (st.renaming || k.eof() || !editable(k.get(fld::FIELD_TYPE).front())) return;
  st.renaming = true;

  const int width = k.field(k.field_index(fld::K_BEZEICHN)).width;
  const int r = ui::cursor_row();
  const int c = ui::cursor_col();
  // The label without its colon and its leading blanks.
  std::string label = k.get(fld::K_BEZEICHN);
  if (!label.empty()) label.pop_back();
  label.erase(0, std::min(label.find_first_not_of(' '), label.size()));
  label.resize(static_cast<size_t>(std::max(0, width - 1)), ' ');

  const std::string saved = ui::save_region(0, 0, 24, 79);
  const std::string color = ui::color_query();
  ui::FLAECHE(r - 2, 0, r + 2, 18);
  ui::write_at(r - 1, 1, "Neuer Feldname:");
  ui::Form form;
  form.add(r, 1, label);
  ui::write_at(r + 1, 1, "Code:");
  form.add_after(ui::FieldBinding([&k] { return k.get(fld::K_EXPCODE); },
                                  [&k](const std::string& v) { k.replace(fld::K_EXPCODE, v); }));
  form.read();
  if (ui::keyboard().last_key() != ui::key::kEsc) {
    std::string stored = trim(label) + ":";
    stored.insert(0, static_cast<size_t>(std::max(0, width - static_cast<int>(stored.size()))), ' ');
    k.replace(fld::K_BEZEICHN, stored);
  }
  ui::restore_region(0, 0, 24, 79, saved);
  ui::set_color(color);

  // The restored screen shows the old label; the label column stands just
  // left of the value being typed.
  if (st.input_row >= 0 && st.input_col - width - 1 == kBrowseLeft)
    ui::write_at(st.input_row, kBrowseLeft, k.get(fld::K_BEZEICHN));
  ui::set_cursor(r, c);
  st.renaming = false;
}

// Binds the panel's keys while the editor runs.
class RenameKeys {
 public:
  RenameKeys() {
    ui::hot_keys().bind(ui::key::kAltF, rename_panel);
    ui::hot_keys().bind(ui::key::kCtrlF, rename_panel);
  }
  ~RenameKeys() {
    ui::hot_keys().unbind(ui::key::kAltF);
    ui::hot_keys().unbind(ui::key::kCtrlF);
  }
  RenameKeys(const RenameKeys&) = delete;
  RenameKeys& operator=(const RenameKeys&) = delete;
};

// ---------------------------------------------------------------- row handler

// Input on the value of an editable item at the cursor; returns the key that
// ended it, or 0 when the picture leaves nothing to type.  Esc leaves the
// edit buffer untouched.
int edit_value(const Item& item) {
  EditorState& st = editor_state();
  store::Area& k = header_defs();
  std::string value = buffer_value(item);
  std::string picture = trim(k.get(fld::KEDITPICT));
  if (picture.empty()) picture.assign(static_cast<size_t>(item.len), 'X');

  st.input_row = ui::cursor_row();
  st.input_col = ui::cursor_col();
  ui::cursor_on(true);
  ui::Form form;
  form.add(st.input_row, st.input_col, value, picture);
  // A form without an input position returns without reading a key.
  ui::Keyboard& kb = ui::keyboard();
  const int before = kb.last_key();
  kb.set_last_key(ui::key::kNone);
  const int how = form.read();
  st.input_row = st.input_col = -1;
  if (how == ui::key::kNone) {
    kb.set_last_key(before);
    return how;
  }
  if (how == ui::key::kEsc) return how;

  if (item.type == 'N') value = header_number(value, item.len, item.dec);
  set_buffer_value(item, value);
  return how;
}

// The row handler: an editable item gets an input at once; the keys that end
// it move the browse.  Rows without a value are passed over in the direction
// of movement.
int header_row_handler(int mode, int column, ui::RowSource& rows) {
  EditorState& st = editor_state();
  ui::Keyboard& kb = ui::keyboard();
  const int last = kb.last_key();
  if (mode == ui::kBrowseEmpty) return ui::kBrowseEnd;
  if (mode == ui::kBrowseKey && last == ui::key::kEsc) return ui::kBrowseEnd;

  // Down (or Enter, which moves down) past the last row ends the browse,
  // and with it the editor, which saves.
  if (mode == ui::kBrowseBottomHit && last != ui::key::kUp && st.typed_somewhere)
    return ui::kBrowseEnd;

  const Item item = current_item();
  bool typed = editable(item.type) && item.len > 0;
  if (typed) {
    if (column != kValueColumn) {
      // Back to the value column first (first column, then one right).
      kb.stuff(std::vector<int>{ui::key::kCtrlHome, ui::key::kRight});
      return ui::kBrowseContinue;
    }
    // A key typed ahead reached the browse before the input opened: it
    // belongs to the input.
    if (mode == ui::kBrowseKey && kb.buffered() == 0) kb.stuff(std::vector<int>{last});

    const int row = ui::cursor_row(), col = ui::cursor_col();
    while (typed) {
      const int how = edit_value(item);
      if (how != ui::key::kNone) {
        st.turned = st.resting = false;
        st.typed_somewhere = true;
      }
      switch (how) {
        case ui::key::kNone:
          // Nothing to type here: passed over like a caption.
          typed = false;
          break;
        case ui::key::kEsc:
          return ui::kBrowseEnd;
        case ui::key::kEnter:
          kb.stuff(std::vector<int>{ui::key::kDown});
          return ui::kBrowseRepaint;
        case ui::key::kUp:
        case ui::key::kDown:
        case ui::key::kPgUp:
        case ui::key::kPgDn:
          kb.stuff(std::vector<int>{how});
          return ui::kBrowseRepaint;
        default:
          // Any other key that ends the input opens it again on the same
          // value, shown as it now stands.
          ui::write_at_enhanced(row, col, buffer_value(item));
          ui::set_cursor(row, col);
          break;
      }
    }
  }

  // A caption row, a hidden item or an item with nothing to type.
  if (st.resting) {
    if (rows.position() == st.rest_at && mode != ui::kBrowseKey) return ui::kBrowseContinue;
    // The user moved or pressed a key: a new pass.
    st.resting = false;
    st.turned = false;
  }
  int step = last == ui::key::kUp ? -1 : 1;
  if (mode == ui::kBrowseTopHit || mode == ui::kBrowseBottomHit) {
    if (st.turned) {
      st.resting = true;
      st.rest_at = rows.position();
      return ui::kBrowseContinue;
    }
    st.turned = true;
    step = mode == ui::kBrowseTopHit ? 1 : -1;
  }
  kb.stuff(std::vector<int>{step > 0 ? ui::key::kDown : ui::key::kUp});
  return ui::kBrowseContinue;
}

// Keeps a setting for the editor's run and gives the old value back.
template <typename T>
class Keep {
 public:
  Keep(T& var, T value) : var_(var), old_(var) { var_ = value; }
  ~Keep() { var_ = old_; }
  Keep(const Keep&) = delete;
  Keep& operator=(const Keep&) = delete;

 private:
  T& var_;
  T old_;
};

void draw_editor_screen() {
  const frame::Settings& s = settings();
  ui::set_color(s.FARB_N);
  ui::clear_screen();
  write_in(s.FTITEL, 0, 1, " Kopfdaten bearbeiten: ");
  ui::write_at(1, 2, releves().get(fld::LANGTITEL));

  // Arrow glyphs 25 (down) and 24 (up), the Enter picture 17 + 217.
  const std::string down(1, '\x19'), up(1, '\x18'), enter = "\x11\xD9";
  ui::clear_region(23, 0, 24, 79);
  write_in(s.FTITEL, 23, 1,
           lit("Blättern: ") + down + ", " + up + ", Bild" + down + up +
               lit("     Feldbezeichnung ändern: Strg+F"));
  write_in(s.FTITEL, 24, 1,
           "Eingabe beenden: Esc (letze Eingabe mu" + lit("ß") + " mit " + enter +
               " abgeschlossen werden!)");
  write_in(s.FHELL2, 23, 11, down);
  write_in(s.FHELL2, 23, 14, up);
  write_in(s.FHELL2, 23, 17, "Bild" + down + up);
  write_in(s.FHELL2, 23, 52, "Strg");
  write_in(s.FHELL2, 23, 57, "F");
  write_in(s.FHELL2, 24, 18, "Esc");

  ui::BUTTON3(2, 1, 22, 78, 0);
}

// The message for an item whose relevé column cannot take its text.
void incompatible_panel(const std::string& field_name, char kind) {
  const std::string old = ui::set_color(settings().FWARN1);
  ui::FLAECHE(8, 20, 14, 60);
  ui::write_at(9, 22, "Kopfdaten nicht kompatibel!");
  ui::write_at(10, 22, "Datenfeld: " + field_name + " " + std::string(1, kind));
  ui::OK(11, 35);
  ui::set_color(old);
}

}  // namespace

// ---------------------------------------------------------------- interfaces

std::string header_number(std::string_view typed, int width, int decimals) {
  std::string text(typed);
  std::replace(text.begin(), text.end(), ',', '.');
  if (trim(text).empty()) return text;
  return store::format_number_or_stars(store::parse_number(text), width, decimals);
}

void load_header_data() {
  frame::RoutineScope routine("KOPFLADEN", __LINE__);
  store::Area& k = header_defs();
  store::Area& h = releves();
  for (k.go_top(); !k.eof(); k.skip(1)) {
    const Item item = current_item();
    if (!loaded(item.type)) continue;
    // A column the relevé table lacks, or one of a kind that holds no text
    // or number, gives an empty value rather than the last relevé's.
    std::string value;
    const int col = h.layout().find(item.column);
    if (col >= 0) {
      const store::Field& f = h.field(col);
      if (f.type == 'C')
        value = h.get(col);
      else if (f.type == 'N' || f.type == 'F')
        value = store::format_number_or_stars(h.get_number(col), item.len, item.dec);
    }
    set_buffer_value(item, value);
  }
  k.go_top();
}

void save_header_data() {
  frame::RoutineScope routine("KOPFSPEICH", __LINE__);
  store::Area& k = header_defs();
  store::Area& h = releves();
  if (h.eof()) return;
  for (k.go_top(); !k.eof(); k.skip(1)) {
    const Item item = current_item();
    // An item without width has no value to keep (the editor passes it
    // over like a caption).
    if (!editable(item.type) || item.len == 0) continue;
    const int col = h.layout().find(item.column);
    if (col >= 0 && h.field(col).type == 'C') {
      h.replace(col, buffer_value(item));
    } else {
      incompatible_panel(k.get(fld::FIELD_NAME), col >= 0 ? h.field(col).type : 'U');
    }
  }
  k.go_top();
}

void header_editor() {
  frame::RoutineScope routine("KOPFEDIT", __LINE__);
  if (releves().eof()) return;
  const int area_before = db().selected();
  const bool cursor_before = ui::cursor_is_on();
  const std::string color_before = ui::color_query();
  EditorState& st = editor_state();
  st = EditorState{};

  load_header_data();
  draw_editor_screen();
  {
    Keep<bool> edges(ui::ui_settings().exit_at_edges, true);
    RenameKeys keys;
    db().select(fileset::kAreaHeaderDef);
    frame::AreaRows rows(header_defs());
    rows.go_top();
    ui::BrowseOptions options;
    options.columns = {fld::K_BEZEICHN, fld::KEDEINGABE, fld::FIELD_TYPE, fld::FIELD_LEN,
                       fld::FIELD_DEC};
    options.headings = std::vector<std::string>{};
    options.column_separator = " ";
    options.start_column = kValueColumn;
    options.callback = [&rows](int mode, int column) {
      return header_row_handler(mode, column, rows);
    };
    ui::set_color(settings().FARB_N);
    ui::browse(rows, kBrowseTop, kBrowseLeft, kBrowseBottom, kBrowseRight, options);
  }
  save_header_data();

  db().select(area_before);
  ui::cursor_on(cursor_before);
  ui::set_color(color_before);
}

}  // namespace orvex::releve
