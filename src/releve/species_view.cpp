/*
 * Shows the relevé data sorted by species name in a browse, with keys to jump to a genus, rename a
 * species across every line, or choose a view mode. Opening the view builds the species ordering
 * into a fresh temporary index file. Leaving it builds the normal relevé ordering again. Each
 * rebuild deletes the index file it replaces. replace_species_name gets its lines from
 * lines_named, then rewrites them in one store transaction. ARTFUNC is the browse callback that
 * sends each key to its handler.
 */
#include "releve/species_view.h"

#include <algorithm>
#include <string>
#include <vector>

#include "fileset/tables.h"
#include "frame/area_rows.h"
#include "frame/error_screens.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/file_seam.h"
#include "platform/text.h"
#include "releve/releve_list.h"
#include "species/species_list.h"
#include "store/dbf_table.h"
#include "store/errors.h"
#include "store/transaction.h"
#include "store/work_areas.h"
#include "ui/browse.h"
#include "ui/dialogs.h"
#include "ui/form_input.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/screen_services.h"

namespace orvex::releve {

namespace {

using cp437::lit;
using frame::db;
using frame::settings;
using text::trim_right;
using ui::ScreenKeeper;
using ui::panel;
using ui::write_in;
namespace fld = fileset::fld;

store::Area& data_area() { return db().area(fileset::kAreaData); }

// A name as a field of `width` holds it.
std::string padded(std::string_view name, int width) {
  // Cuts the name to the width first, then pads it with blanks; for example "Abies" at width 8
  // becomes "Abies   ".
  std::string s(name.substr(0, static_cast<std::size_t>(width)));
  s.resize(static_cast<std::size_t>(width), ' ');
  return s;
}

// Builds the ordering `key` of the relevé data in a new temporary file and
// removes the file of the ordering it replaces: on a large set each holds
// hundreds of megabytes, and the view may be opened many times in a run.
void reorder_data(const char* key) {
  store::Area& d = data_area();
  // Read before create_index, which can change the path of ordering 1. The comparison afterwards
  // keeps a reused path from being deleted under the new ordering.
  const std::string previous = d.index_path(1);
  db().select(fileset::kAreaData);
  db().create_index(key, frame::O5TEMPF());
  if (!previous.empty() && previous != d.index_path(1)) {
    try {
      platform::file_seam().remove(previous);
    } catch (const platform::FileError&) {
      // Left for the shutdown, which deletes the temporary files anyway.
    }
  }
}

// The pointer on the first line whose name is exactly `name`; the lines of
// one name in any case follow each other in the species ordering.
void go_to_first_named(store::Area& d, std::string_view name) {
  const int name_field = d.field_index(fld::ARTNAME);
  const std::string want = padded(name, d.field(name_field).width);
  // The ordering is keyed on the uppercased name, so names that differ only in case share one key.
  // The loop walks those lines for an exact match. With none, it goes back to the first line the
  // seek found.
  if (!d.seek(cp437::upper(want))) return;
  const std::string ukey = cp437::upper(want);
  for (uint32_t first = d.recno(); !d.eof(); d.skip(1)) {
    const std::string v = d.get(name_field);
    if (v == want) return;
    if (cp437::upper(v) != ukey) {
      d.go_to(first);
      return;
    }
  }
}

void draw_view_screen() {
  const frame::Settings& s = settings();
  ui::box(1, 1, 22, 78);
  const std::string down(1, '\x19'), up(1, '\x18');
  write_in(s.FTITEL, 23, 1,
           lit("Blättern mit: ") + down + up + "  Bild" + down + up +
               "   zur 1.Art: Strg+Bild" + up + "  zur letzten Art: Strg+Bild" + down);
  write_in(s.FTITEL, 24, 1, lit("Esc: zurück zur Normalansicht    Gehe zu    Ersetzen"));
  write_in(s.FHELL2, 24, 1, "Esc");
  write_in(s.FHELL2, 24, 34, "G");
  write_in(s.FHELL2, 24, 45, "E");
}

}  // namespace

std::vector<uint32_t> lines_named(store::Area& d, std::string_view name) {
  const int name_field = d.field_index(fld::ARTNAME);
  const store::Field& f = d.field(name_field);
  // Trimmed before padding, so a name with or without trailing blanks matches the stored field.
  const std::string want = padded(trim_right(std::string(name)), f.width);
  std::vector<uint32_t> out;
  // Under the species ordering, every record with the same uppercased key is visited and the exact
  // comparison drops case variants. The sort returns record numbers in the same ascending order
  // that the raw scan gives.
  if (d.order_key_text() == kKeyDataBySpecies) {
    const std::string ukey = cp437::upper(want);
    if (d.seek(ukey))
      for (; !d.eof() && d.current_key() == ukey; d.skip(1))
        if (d.get(name_field) == want) out.push_back(d.recno());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Without the species ordering the whole table is scanned raw. A record whose first byte is '*'
  // is skipped only when deleted records are hidden. The name is compared byte for byte at the
  // field's offset.
  const bool hide = d.owner().deleted_hidden();
  d.table("REPLACE").scan(1, [&](uint32_t recno, const char* rec) {
    if (hide && rec[0] == '*') return true;
    if (want.compare(0, want.size(), rec + f.offset, static_cast<std::size_t>(f.width)) == 0)
      out.push_back(recno);
    return true;
  });
  return out;
}

int replace_species_name(store::Area& d, std::string_view old_name, std::string_view new_name) {
  const std::string from = trim_right(std::string(old_name));
  const std::string to = trim_right(std::string(new_name));
  // Names equal after trimming need no change, and the result is 0, the same as when no line holds
  // the old name.
  if (from == to) return 0;
  const std::vector<uint32_t> lines = lines_named(d, from);
  if (lines.empty()) return 0;

  const int name_field = d.field_index(fld::ARTNAME);
  const int code_field = d.field_index(fld::SPCODE1);
  const store::Field& name_f = d.field(name_field);
  const store::Field& code_f = d.field(code_field);

  // One transaction: a run cut short is undone at the next opening, so the
  // file set never holds the species under both names.
  store::Transaction tx("REPLACE");
  const std::string name = padded(to, name_f.width);
  const std::string blank(static_cast<std::size_t>(code_f.width), ' ');
  for (uint32_t recno : lines) {
    std::string rec = tx.record(d, recno);
    rec.replace(static_cast<std::size_t>(name_f.offset), name.size(), name);
    // Each renamed line also has SPCODE1 cleared to blanks, so no line keeps the old name's code
    // under the new name.
    rec.replace(static_cast<std::size_t>(code_f.offset), blank.size(), blank);
    tx.replace(d, recno, std::move(rec));
  }
  tx.commit();
  // The number of lines rewritten, which is every line lines_named found.
  return static_cast<int>(lines.size());
}

void order_data_by_species() { reorder_data(kKeyDataBySpecies); }
void order_data_normally() { reorder_data(fileset::kKeyReleveData); }

// ---------------------------------------------------------------- the view

void ARTANSICHT() {
  const frame::Settings& s = settings();
  frame::RoutineScope routine("ARTANSICHT", __LINE__);

  // Opening.
  ui::set_color(s.FARB_N);
  ui::clear_screen();
  ui::write_at(0, 2, "Aufnahmedatenansicht nach Arten");
  ui::write_at(1, 20, "Bitte um etwas Geduld...");
  // Rebuilding the index can take a while on a large set, which is why the wait message is written
  // first.
  order_data_by_species();
  draw_view_screen();

  routine.at(__LINE__);
  ui::BrowseOptions options;
  options.columns = {fld::ARTNAME, fld::AUFNCODE, fld::STR, fld::DECK, fld::SPCODE1};
  options.headings = std::vector<std::string>{};
  options.column_separator = " ";
  options.callback = [](int mode, int column) { return ARTFUNC(mode, column); };
  frame::AreaRows rows(data_area());
  ui::set_color(s.FARB_N);
  ui::browse(rows, 2, 3, 21, 77, options);

  // Leaving: every other screen expects the lines in relevé order.
  routine.at(__LINE__);
  ui::cursor_on(false);
  ui::set_color(s.FARB_N);
  ui::clear_screen();
  ui::write_at(10, 20, lit("zurück zur Normalansicht"));
  ui::write_at(11, 20, "Bitte um etwas Geduld...");
  order_data_normally();
}

int ARTFUNC(int mode, int /*column*/) {
  // An empty table only shows "leer" and keeps the browse running.
  if (mode == ui::kBrowseEmpty) {
    ui::write_at(4, 10, "leer");
    return ui::kBrowseContinue;
  }
  if (mode != ui::kBrowseKey) return ui::kBrowseContinue;
  switch (ui::keyboard().last_key()) {
    case ui::key::kEsc:
    // Esc and Enter both close the view, and ARTANSICHT then restores the normal ordering.
    case ui::key::kEnter:
      return ui::kBrowseEnd;
    case 'G':
    case 'g':
      ARTGEHEZU();
      return ui::kBrowseContinue;
    case 'E':
    case 'e':
      ARTERSETZ();
      // A repaint is asked for because names shown on screen may have changed.
      return ui::kBrowseRepaint;
    case 'A':
    case 'a':
      ARTPANEL();
      return ui::kBrowseContinue;
    default:
      return ui::kBrowseContinue;
  }
}

void ARTGEHEZU() {
  std::string text(30, ' ');
  int last = 0;
  {
    ScreenKeeper keep;
    panel(settings().FARB_ARTKA, 10, 2, 15, 75);
    ui::write_at(12, 4, "Gehe zu Gattung:");
    ui::Form form;
    form.add_after(text, "!" + std::string(29, 'X'));
    ui::cursor_on(true);
    last = form.read();
    ui::cursor_on(false);
  }
  // Esc leaves the record pointer where it was; otherwise the data area is selected before
  // seek_genus moves it.
  if (last == ui::key::kEsc) return;
  db().select(fileset::kAreaData);
  species::seek_genus(text);
}

void ARTERSETZ() {
  const frame::Settings& s = settings();
  store::Area& d = data_area();
  frame::AreaRows rows(d);
  // Nothing to replace on an empty table.
  if (!rows.valid()) return;
  const std::string old_name = d.get(fld::ARTNAME);
  const std::string old_code = d.get(fld::SPCODE1);
  std::string input = old_name;
  int last = 0;
  {
    ScreenKeeper keep;
    panel(s.FWARN1, 7, 2, 14, 75);
    ui::write_at(7, 30, "Ersetzen von Artnamen");
    ui::write_at(8, 4, lit("Sämtliche Vorkommen von:"));
    write_in(s.FWARN2, 9, 7, old_name + " " + old_code);
    ui::set_color(s.FWARN1);
    ui::write_at(10, 4, "werden ersetzt durch:");
    ui::write_at(13, 4, lit("Abrechen mit: Esc         Durchführen mit: ") + "\x11\xD9");
    ui::Form form;
    form.add(11, 7, input, "@K");
    ui::cursor_on(true);
    last = form.read();
    ui::cursor_on(false);
  }
  const std::string new_name = text::trim(input);
  // Only a confirming Enter with a non-empty name that differs from the old one runs the
  // replacement; the input is compared trimmed on both sides.
  if (last != ui::key::kEnter || new_name.empty() || new_name == trim_right(old_name)) return;
  frame::RoutineScope routine("ARTERSETZ", __LINE__);
  replace_species_name(d, old_name, new_name);
  // After the rename, the pointer goes to the first line holding the new name, where the species
  // ordering groups all of that name's lines.
  go_to_first_named(d, new_name);
}

void ARTPANEL() {
  ListState& st = list_state();
  ScreenKeeper keep;
  panel(settings().FARB_AUFKA, 9, 23, 13, 55);
  ui::write_at(9, 35, "Ansicht");
  const std::vector<ui::MenuItem> items = {
      {10, 25, "Normal                       "},
      {11, 25, "Kopfdaten einblenden         "},
      {12, 25, "Floristische Daten einblenden"},
  };
  // The menu opens on item 1; any other result, such as closing it, leaves KVIEW1 unchanged.
  switch (ui::menu_to(items, 1)) {
    case 1: st.KVIEW1 = ' '; break;
    case 2: st.KVIEW1 = 'K'; break;
    case 3: st.KVIEW1 = 'E'; break;
    default: break;
  }
}

}  // namespace orvex::releve
