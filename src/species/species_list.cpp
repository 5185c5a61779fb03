#include "species/species_list.h"

#include <string>
#include <string_view>
#include <vector>

#include "fileset/tables.h"
#include "frame/area_rows.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/text.h"
#include "species/species_code.h"
#include "store/work_areas.h"
#include "ui/browse.h"
#include "ui/console.h"
#include "ui/dialogs.h"
#include "ui/form_input.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/screen_services.h"
#include "ui/ui_settings.h"

namespace orvex::species {

namespace {

using text::trim;
using text::trim_right;
using ui::ScreenKeeper;
using ui::panel;
using ui::write_in;

using cp437::lit;
using frame::db;
using frame::settings;
namespace fld = fileset::fld;

const std::string kEnterGlyph = "\x11\xD9";
// The bracket under the first seven characters of a code input.
const std::string kSevenBracket = lit("└-----┘");

// Makes an ordering of the area controlling for as long as it lives.
class OrderScope {
 public:
  OrderScope(store::Area& area, int order) : area_(area), old_(area.order()) {
    area_.set_order(order);
  }
  ~OrderScope() { area_.set_order(old_); }
  OrderScope(const OrderScope&) = delete;
  OrderScope& operator=(const OrderScope&) = delete;

 private:
  store::Area& area_;
  int old_;
};

store::Area& species_list() { return db().area(fileset::kAreaSpecies); }

// Record 1 of the shared list carries the list's title and its in-use mark.
bool is_title_record(const store::Area& list, long recno) {
  return list.number() == fileset::kAreaSpecies && recno == 1;
}

// The name width of the list (the input is as wide as the field).
int name_width(const store::Area& list) {
  return list.field(list.field_index(fld::ARTNAME)).width;
}

bool has_field(const store::Area& area, std::string_view name) {
  for (const store::Field& f : area.layout().fields)
    if (f.name == name) return true;
  return false;
}

// A box with a message of two lines and an OK button; the colour and the
// screen are the caller's again afterwards.
void message_panel(int bottom, const std::string& line1, const std::string& line2) {
  ScreenKeeper keep;
  panel(settings().FWARN1, 10, 10, bottom, 79);
  ui::write_at(12, 12, line1);
  ui::write_at(13, 12, line2);
  ui::OK(14, 35);
}

void list_in_use_message() {
  message_panel(15, "Artenliste wird von anderen Benutzern verwendet",
                "und kann daher nicht bearbeitet werden!");
}

void title_record_message() {
  message_panel(17, "Die erste Zeile ist der Titel der Artenliste",
                lit("und kann weder geändert noch gelöscht werden!"));
}

// ---------------------------------------------------------------- checks

void duplicate_name_message(const std::string& name) {
  ScreenKeeper keep;
  panel(settings().FARB_WARN, 10, 5, 20, 75);
  ui::write_at(12, 7, trim_right(name));
  ui::write_at(13, 7, lit("wird nicht übernommen, da bereits vorhanden!"));
  ui::tone(200, 1);
  ui::write_at(15, 7, "Weiter mit " + kEnterGlyph);
  ui::keyboard().wait();
}

// The "Mehrdeutiger Code:" panel over the species `other`.  False on Esc;
// otherwise `code` holds the corrected code.
bool correct_code(long other, const std::string& name, std::string& code) {
  store::Area& a = db().current();
  a.go_to(static_cast<uint32_t>(other));
  const std::string other_code = trim_right(a.get(fld::SPCODE1));
  const std::string other_name = trim_right(a.get(fld::ARTNAME));
  code.resize(kCodeWidth, ' ');

  ScreenKeeper keep;
  panel(settings().FARB_WARN, 10, 1, 20, 76);
  ui::write_at(11, 5, "Mehrdeutiger Code:");
  ui::write_at(13, 5, other_code + " -> " + other_name);
  ui::write_at(14, 5, code + " -> " + trim_right(name));
  ui::write_at(15, 5, kSevenBracket);
  ui::write_at(16, 5, lit("Code muß auf 7 (SIEBEN!) Stellen eindeutig sein!"));
  ui::write_at(18, 5, "Bitte korrigieren oder abbrechen mit ESC.");
  ui::tone(200, 1);
  ui::Form form;
  form.add(14, 5, code, "!XXXXXXX");
  ui::cursor_on(true);
  const int last = form.read();
  code = blanks_to_underscores(code);
  return last != ui::key::kEsc;
}

// ---------------------------------------------------------------- screen

void draw_screen() {
  const frame::Settings& s = settings();
  ui::set_color(s.FARB_N);
  ui::clear_screen();
  ui::BUTTON3(0, 2, 2, 77, 1);
  ui::write_at(1, 4, "Datei: " + s.EXTARTLIST);
}

void draw_legend() {
  const frame::Settings& s = settings();
  write_in(s.FTITEL, 23, 1,
           lit("   Esc: zurück    Erweitern=Anfügen [Einfg]    Löschen [Entf]    ") + kEnterGlyph +
               lit(": Ändern  "));
  write_in(s.FTITEL, 24, 1, "   Export    Import    Gehe zu... ");
  write_in(s.FHELL2, 1, 4, "D");
  write_in(s.FHELL2, 23, 4, "Esc");
  write_in(s.FHELL2, 23, 19, "E");
  write_in(s.FHELL2, 23, 29, "A");
  write_in(s.FHELL2, 23, 48, "L");
  write_in(s.FHELL2, 23, 66, kEnterGlyph);
  write_in(s.FHELL2, 24, 5, "x");
  write_in(s.FHELL2, 24, 14, "I");
  write_in(s.FHELL2, 24, 24, "G");
}

// The lock test of step 2: a file lock held for an instant.
bool list_free_for_editing(store::Area& list) {
  if (!list.lock_file()) return false;
  list.unlock();
  return true;
}

bool on_species(store::Area& list) {
  frame::AreaRows rows(list);
  return rows.valid();
}

void delete_question() {
  store::Area& list = db().current();
  if (!on_species(list)) return;
  if (is_title_record(list, list.recno())) {
    title_record_message();
    return;
  }
  const frame::Settings& s = settings();
  bool yes = false;
  {
    ScreenKeeper keep;
    panel(s.FARB_WARN, 10, 1, 17, 77);
    ui::write_at(12, 2, lit("Löschen '") + trim(list.get(fld::ARTNAME)) + "'");
    ui::tone(180, 1);
    ui::set_color(s.FWARN1);
    yes = ui::JANEIN(13, 30, 1);
  }
  if (!yes) return;
  if (!list.lock_record()) {
    list_in_use_message();
    return;
  }
  list.delete_record();
  list.unlock();
  list.commit();
  list.skip(-1);
}

void goto_dialog() {
  std::string text(30, ' ');
  int last = 0;
  {
    ScreenKeeper keep;
    panel(settings().FARB_ARTKA, 10, 2, 15, 75);
    ui::write_at(12, 4, "Gehe zu Gattung:");
    ui::Form form;
    form.add_after(text, "!" + std::string(29, 'X'));
    last = form.read();
  }
  if (last == ui::key::kEsc) return;
  seek_genus(text);
}

// The browse's key handler: the keys that leave the screen end the browse,
// the others open their dialog and have the rows read again.
int list_keys(int mode, int /*column*/) {
  if (mode != ui::kBrowseKey) return ui::kBrowseContinue;
  ui::cursor_on(true);
  int ret = ui::kBrowseContinue;
  switch (ui::keyboard().last_key()) {
    case ui::key::kEsc: case 'D': case 'd': case 'X': case 'x': case 'I': case 'i':
      ret = ui::kBrowseEnd;
      break;
    case ui::key::kEnter: case 0x8E /* Ä */: case 0x84 /* ä */:
      if (on_species(db().current())) species_card(false);
      ret = ui::kBrowseRepaint;
      break;
    case ui::key::kIns: case 'E': case 'e': case 'A': case 'a':
      species_card(true);
      ret = ui::kBrowseRepaint;
      break;
    case ui::key::kDel: case 'L': case 'l':
      delete_question();
      ret = ui::kBrowseRepaint;
      break;
    case 'G': case 'g':
      goto_dialog();
      ret = ui::kBrowseRepaint;
      break;
    default:
      break;
  }
  ui::cursor_on(false);
  return ret;
}

void not_implemented(const char* text) {
  ui::clear_screen();
  ui::con_newline();
  ui::con_write(text);
  ui::con_wait();
}

}  // namespace

// ---------------------------------------------------------------- screen

void species_list_screen() {
  store::WorkAreas& w = db();
  store::Area& list = species_list();
  // The caller's selection and search order come back however the screen
  // ends; the screen itself shows the names in name order.
  struct Restore {
    store::WorkAreas& w;
    int area;
    ~Restore() { w.select(area); }
  } restore{w, w.selected()};
  w.select(fileset::kAreaSpecies);
  OrderScope by_name(list, list.index_count() > 0 ? 1 : 0);

  for (;;) {
    draw_screen();
    if (!list_free_for_editing(list)) {
      list_in_use_message();
      return;
    }
    draw_legend();
    ui::box(3, 2, 22, 77);

    ui::BrowseOptions options;
    options.headings = std::vector<std::string>{};
    options.column_separator = " ";
    options.callback = [](int mode, int column) { return list_keys(mode, column); };
    frame::AreaRows rows(list);
    ui::set_color(settings().FARB_N);
    ui::browse(rows, 4, 3, 21, 75, options);

    switch (ui::keyboard().last_key()) {
      case ui::key::kEsc:
        return;
      case 'X': case 'x':
        not_implemented("Export noch nicht implementiert");
        break;
      case 'I': case 'i':
        not_implemented("Import aus Fremddatei noch nicht implementiert");
        break;
      default:  // D and d: drawn again
        break;
    }
  }
}

// ---------------------------------------------------------------- card

bool species_card(bool new_card) {
  store::Area& list = db().current();
  if (!new_card) {
    if (!on_species(list)) return false;
    if (is_title_record(list, list.recno())) {
      title_record_message();
      return false;
    }
  }
  const long recno = new_card ? -1 : static_cast<long>(list.recno());
  const int width = name_width(list);
  std::string name = new_card ? std::string(static_cast<size_t>(width), ' ') : list.get(fld::ARTNAME);
  std::string code = new_card ? std::string(kCodeWidth, ' ') : list.get(fld::SPCODE1);
  code.resize(kCodeWidth, ' ');

  int last = 0;
  {
    ScreenKeeper keep;
    panel(settings().FARB_ARTKA, 10, 5, 20, 75);
    ui::write_at(11, 7, new_card ? "Neue Art aufnehmen" : lit("Ändern"));
    ui::Form form;
    ui::write_at(13, 7, "Artname :");
    form.add_after(name, "!" + std::string(static_cast<size_t>(width - 1), 'X'), [&] {
      // An empty name cancels the card: the Esc reaches the next input.
      if (!derive_code(name, code)) ui::keyboard().stuff(std::vector<int>{ui::key::kEsc});
      return true;
    });
    ui::write_at(15, 7, "Code    :");
    form.add_after(code, "!XXXXXXX");
    ui::write_at(16, 7, "          " + kSevenBracket);
    if (new_card) {
      ui::write_at(17, 7, lit("(Code muß auf 7 (SIEBEN!) Stellen eindeutig sein!)"));
      ui::write_at(19, 7, "Abbrechen mit Esc");
    } else {
      ui::write_at(17, 7, lit("HINWEIS: Die Änderungen von Artname oder Code wirkt sich nur an"));
      ui::write_at(18, 7, "ab jetzt neu eingegebene Aufnahmen aus. Bisher erstellte Aufnahmen");
      ui::write_at(19, 7, lit("bleiben unverändert und müssen ggf. von Ihnen geändert werden."));
    }
    // The card's inputs are left only by a key, whatever the switch says.
    struct Confirm {
      bool old = ui::ui_settings().confirm;
      Confirm() { ui::ui_settings().confirm = true; }
      ~Confirm() { ui::ui_settings().confirm = old; }
    } confirm;
    ui::cursor_on(true);
    last = form.read();
    code = blanks_to_underscores(code);
  }
  if (last == ui::key::kEsc) return false;
  return store_species(recno, name, code);
}

// ---------------------------------------------------------------- insertion

bool name_taken(long recno, const std::string& name) {
  store::Area& a = db().current();
  std::string key = cp437::upper(name);
  key.resize(static_cast<size_t>(name_width(a)), ' ');
  if (a.index_count() == 0) {
    return a.scan([&](const store::Area& r) {
      return static_cast<long>(r.recno()) != recno && !is_title_record(r, r.recno()) &&
             cp437::upper(r.get(fld::ARTNAME)) == key;
    });
  }
  OrderScope by_name(a, 1);
  for (a.seek(key); !a.eof() && a.current_key().compare(0, key.size(), key) == 0; a.skip(1))
    if (static_cast<long>(a.recno()) != recno && !is_title_record(a, a.recno())) return true;
  return false;
}

long code_clash(long recno, const std::string& code) {
  store::Area& a = db().current();
  const std::string key = code_key(code);
  auto other = [&](const store::Area& r) {
    return static_cast<long>(r.recno()) != recno && !is_title_record(r, r.recno());
  };
  // The shared list keeps its code ordering second; the internal list has
  // none and is small.
  if (a.number() == fileset::kAreaSpecies && a.index_count() >= 2) {
    OrderScope by_code(a, 2);
    for (a.seek(key); !a.eof() && a.current_key().compare(0, key.size(), key) == 0; a.skip(1))
      if (other(a)) return static_cast<long>(a.recno());
    return 0;
  }
  const bool found = a.scan([&](const store::Area& r) {
    return other(r) && codes_clash(r.get(fld::SPCODE1), code);
  });
  return found ? static_cast<long>(a.recno()) : 0;
}

bool store_species(long recno, const std::string& name, const std::string& code_in) {
  store::Area& a = db().current();
  if (is_title_record(a, recno)) return false;
  const uint32_t here = a.eof() ? a.record_count() + 1 : a.recno();
  auto refuse = [&] {
    a.go_to(here);
    return false;
  };

  if (name_taken(recno, name)) {
    duplicate_name_message(name);
    return refuse();
  }
  std::string code = code_in;
  for (long other = code_clash(recno, code); other != 0; other = code_clash(recno, code))
    if (!correct_code(other, name, code)) return refuse();

  if (recno < 0) {
    // A species must never become record 1 of the shared list: an empty
    // list gets its (blank) title record first.
    if (a.number() == fileset::kAreaSpecies && a.record_count() == 0) a.append_blank();
    a.append_blank();  // the new record is locked for its writer
  } else {
    a.go_to(static_cast<uint32_t>(recno));
    if (!a.lock_record()) {
      list_in_use_message();
      return refuse();
    }
  }
  a.replace(fld::ARTNAME, name);
  a.replace(fld::SPCODE1, code);
  if (recno < 0 && has_field(a, fld::STET)) a.replace(fld::STET, 0.0);
  a.unlock();
  // A confirmed species is on disk, counted in the header and in the index
  // files, before the screen waits for the next key: a run that ends
  // without the orderly exit keeps it.
  a.commit();
  return true;
}

void seek_genus(const std::string& text) {
  store::Area& a = db().current();
  const std::string key = cp437::upper(trim(text));
  if (key.empty()) return;
  if (a.seek(key)) return;
  // Not found: the pointer is on the next greater name or past the end; the
  // name before that place is wanted (a text before all names rests on the
  // first one).
  a.skip(-1);
}

}  // namespace orvex::species
