#include "releve/releve_menu.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fileset/tables.h"
#include "frame/error_screens.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/text.h"
#include "releve/header_data.h"
#include "releve/species_entry.h"
#include "store/transaction.h"
#include "store/work_areas.h"
#include "ui/console.h"
#include "ui/dialogs.h"
#include "ui/form_input.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/screen_services.h"

namespace orvex::releve {

namespace {

using text::pad;
using text::trim;
using ui::panel;

using cp437::lit;
using frame::db;
using frame::settings;
namespace fld = fileset::fld;

store::Area& releves() { return db().area(fileset::kAreaReleve); }
store::Area& lines() { return db().area(fileset::kAreaData); }

// The current record with character fields set (cut or padded to their
// widths), for a transaction.
std::string with_fields(const store::Area& a,
                        const std::vector<std::pair<const char*, std::string>>& values) {
  std::string rec = a.record();
  for (const auto& [name, value] : values) {
    const store::Field& f = a.field(a.field_index(name));
    rec.replace(static_cast<size_t>(f.offset), static_cast<size_t>(f.width),
                pad(value, static_cast<size_t>(f.width)).substr(0, static_cast<size_t>(f.width)));
  }
  return rec;
}

// Position of a record to come back to (past the end: record count + 1).
uint32_t here(const store::Area& a) { return a.eof() ? a.record_count() + 1 : a.recno(); }

// Width of the free title: LANGTITEL holds the code and one blank before it.
size_t title_width() {
  const store::Area& h = releves();
  const int width = h.field(h.field_index(fld::LANGTITEL)).width;
  return static_cast<size_t>(std::max(0, width - fileset::kReleveCodeWidth - 1));
}

// Moves the relevé table onto the first relevé numbered `code` regardless of
// case (deleted relevés do not count); false leaves it at its end.
bool find_releve(const std::string& code) {
  const std::string key = fileset::releve_code_key(code);
  const int field = releves().field_index(fld::ORIG_AUFNR);
  return releves().scan([&key, field](const store::Area& a) {
    return fileset::releve_code_key(a.get(field)) == key;
  });
}

// True when the relevé data hold a line numbered `code` (regardless of case).
bool has_lines(const std::string& code) {
  return fileset::for_each_line(lines(), code, [](store::Area&) { return false; }) > 0;
}

void message_ok(int top, int left, int bottom, int right,
                const std::vector<std::pair<int, std::string>>& texts, int text_col, int ok_row,
                int ok_col) {
  panel(settings().FWARN1, top, left, bottom, right);
  for (const auto& [row, text] : texts) ui::write_at(row, text_col, text);
  ui::OK(ok_row, ok_col);
  ui::set_color(settings().FARB_N);
}

// Renumbers the current relevé.  `preset` is the number the input starts
// with; it comes back holding what was typed.  False when the typed number
// broke the character rules (the menu is then shown again).
bool renumber(std::string& preset) {
  frame::RoutineScope routine("AUFNRNEU", __LINE__);
  store::Area& h = releves();
  const uint32_t recno = here(h);
  const std::string old_code = h.get(fld::ORIG_AUFNR);

  ui::write_at(6, 23, old_code + lit(" ändern in:"));
  std::string input = pad(preset, fileset::kReleveCodeWidth);
  ui::cursor_on(true);
  ui::Form form;
  form.add_after(input, "!!!!!!!!");
  const int last = form.read();
  ui::cursor_on(false);
  preset = input;
  if (last == ui::key::kEsc || trim(input).empty() || input == old_code) return true;
  if (!check_releve_code(input)) return false;

  routine.at(__LINE__);
  // The relevé found under the new number stays current, so the list shows
  // which one holds it.
  const bool in_list = find_releve(input);
  if (in_list || has_lines(input)) {
    if (!in_list) h.go_to(recno);
    message_ok(11, 20, 16, 60, {{13, "Aufnahmenummer ist"}, {14, "bereits vorhanden!"}}, 22, 12,
               45);
    return true;
  }

  // The relevé's lines take the new number, the line numbers stay as they
  // are; lines and row change in one transaction, so a run cut short leaves
  // every line under one number, the old or the new.
  routine.at(__LINE__);
  store::Area& d = lines();
  std::vector<uint32_t> line_records;
  fileset::for_each_line(d, old_code, [&](store::Area& a) {
    line_records.push_back(a.recno());
    return true;
  });
  store::Transaction tx("REPLACE");
  const store::Field& code_f = d.field(d.field_index(fld::AUFNCODE));
  for (uint32_t recno : line_records) {
    std::string rec = tx.record(d, recno);
    rec.replace(static_cast<size_t>(code_f.offset), static_cast<size_t>(code_f.width),
                pad(input, static_cast<size_t>(code_f.width)).substr(0, static_cast<size_t>(code_f.width)));
    tx.replace(d, recno, std::move(rec));
  }

  h.go_to(recno);
  const std::string title = fileset::langtitel_title(h.get(fld::LANGTITEL));
  tx.replace(h, recno, with_fields(h, {{fld::ORIG_AUFNR, input},
                                       {fld::LANGTITEL, fileset::make_langtitel(input, title)}}));
  tx.commit();
  h.go_to(recno);
  return true;
}

// The free title edited in place, where the menu shows it.
void edit_title() {
  store::Area& h = releves();
  std::string title =
      pad(fileset::langtitel_title(h.get(fld::LANGTITEL)), title_width());
  ui::cursor_on(true);
  ui::Form form;
  form.add(7, 23, title);
  const int last = form.read();
  ui::cursor_on(false);
  if (last == ui::key::kEsc) return;
  const uint32_t recno = h.recno();
  store::Transaction tx("REPLACE");
  tx.replace(h, recno,
             with_fields(h, {{fld::LANGTITEL, fileset::make_langtitel(h.get(fld::ORIG_AUFNR), title)}}));
  tx.commit();
  h.go_to(recno);
}

// Species data entry of the current relevé: load, entry screen, save.  A
// file set without layer codes cannot be entered.
void enter_species() {
  frame::RoutineScope routine("AUFNEINGAB", __LINE__);
  const frame::Settings& s = settings();
  const std::string code = releves().get(fld::ORIG_AUFNR);
  ui::set_color(s.FARB_N);
  ui::clear_screen();
  ui::write_at(1, 1, "Aufnahme " + code + " wird eingelesen...");

  if (trim(db().area(fileset::kAreaOptions).get(fld::STRDISKRLI)).empty()) {
    ui::con_newline();
    ui::con_write(" Leider tritt beim Einlesen der Aufnahme ein Fehler auf.");
    ui::con_newline();
    ui::con_write(" Bitte beenden Sie ORVEX und rufen Sie es erneut auf.");
    ui::con_newline();
    ui::con_write(" Weiter mit \x11\xD9");
    ui::keyboard().wait();
    return;
  }

  load_releve(code);
  routine.at(__LINE__);
  entry_screen();
  ui::set_color(s.FARB_N);
  ui::clear_screen();
  ui::write_at(1, 1, "Aufnahme " + code + " wird gespeichert...");
  routine.at(__LINE__);
  save_releve(code);
  db().select(fileset::kAreaReleve);
}

}  // namespace

// ---------------------------------------------------------------- numbers

std::string propose_releve_code() {
  store::Area& h = releves();
  const uint32_t recno = here(h);
  h.go_bottom();
  const std::string last = h.eof() ? fileset::releve_code_base(settings().AUFNLI)
                                   : h.get(fld::ORIG_AUFNR);
  h.go_to(recno);
  return fileset::next_releve_code(last);
}

bool check_releve_code(std::string_view code) {
  if (fileset::valid_releve_code(code)) return true;
  message_ok(10, 15, 15, 65,
             {{11, lit("Für die Aufnahmenummer können nur")},
              {12, "folgende Zeichen verwendet werden:"},
              {13, "1.Zeichen: A..Z"},
              {14, "2.-8.Zeichen: A..Z, _, 0..9"}},
             17, 11, 55);
  return false;
}

// ---------------------------------------------------------------- new relevé

bool new_releve_dialog() {
  frame::RoutineScope routine("AUFNNEU", __LINE__);
  const frame::Settings& s = settings();
  store::Area& h = releves();
  const uint32_t previous = here(h);
  std::string code = propose_releve_code();
  std::string title(title_width(), ' ');

  for (;;) {
    panel(s.FARB_AUFKA, 9, 2, 18, 78);
    ui::write_at(10, 4, "Neue Aufnahme erstellen:");
    std::string project = pad(code.substr(0, fileset::kProjectCodeWidth),
                                 fileset::kProjectCodeWidth);
    std::string number = pad(code.size() > fileset::kProjectCodeWidth
                                    ? code.substr(fileset::kProjectCodeWidth)
                                    : std::string(),
                                fileset::kReleveNumberWidth);
    // The cursor starts behind the proposed number: usually only the number
    // changes, if anything.
    ui::keyboard().stuff(std::vector<int>{ui::key::kEnter, ui::key::kEnd});

    ui::cursor_on(true);
    ui::Form form;
    ui::write_at(12, 4, "Projekt-Code  :");
    form.add_after(project, "!!!!!");
    ui::write_at(13, 4, "Aufnahmenummer:");
    form.add_after(number, "!!!");
    ui::write_at(13, 27, lit("(muß eindeutig sein)"));
    ui::write_at(15, 4, "Titel         :");
    form.add_after(title);
    ui::write_at(16, 20, lit("(Frei wählbare Bezeichnung oder Kurzbeschreibung d.Aufn.)"));
    const int last = form.read();
    ui::cursor_on(false);

    code = fileset::make_releve_code(project, number);
    if (last == ui::key::kEsc) {
      h.go_to(previous);
      return false;
    }
    if (!check_releve_code(code)) continue;
    if (find_releve(code)) {
      message_ok(14, 3, 18, 77, {{16, "Aufnahme '" + code + "' existiert bereits!"}}, 5, 15, 44);
      continue;
    }

    routine.at(__LINE__);
    h.append_blank();
    h.replace(fld::ORIG_AUFNR, code);
    h.replace(fld::LANGTITEL, fileset::make_langtitel(code, title));
    // A blank count reads as 0 everywhere but on the list, which shows the
    // field as stored: a relevé without lines counts 0 of them.
    h.replace(fld::DATENZAHL, 0.0);
    h.replace(fld::ARTENZAHL, 0.0);
    h.commit();
    store::Area& work = db().area(fileset::kAreaWork);
    if (work.used()) work.zap();
    return true;
  }
}

// ---------------------------------------------------------------- relevé menu

void releve_menu() {
  frame::RoutineScope routine("AUFNMENU", __LINE__);
  const frame::Settings& s = settings();
  store::Area& h = releves();
  if (h.eof()) return;
  std::string renumber_preset = h.get(fld::ORIG_AUFNR);

  for (;;) {
    panel(s.FARB_AUFKA, 4, 20, 20, 76);
    ui::write_at(4, 23, "Aufnahmedaten bearbeiten:");
    // The flat box: a plain single-line frame, as on the species list screen.
    ui::box(5, 21, 8, 75);
    ui::write_at(6, 23, h.get(fld::ORIG_AUFNR));
    ui::write_at(7, 23, fileset::langtitel_title(h.get(fld::LANGTITEL)));
    ui::BUTTON3(9, 21, 19, 54, 1);
    const std::vector<ui::MenuItem> items = {
        {10, 23, lit(" Aufnahme-Nummer ändern        ")},
        {11, 23, lit(" Titel ändern                  ")},
        {13, 23, " Kopfdaten eingeben/bearbeiten "},
        {14, 23, " Aufnahmedaten (Arten) eingeben"},
        {15, 23, " (Aufnahmedaten bearbeiten)    "},
        {16, 23, " (Notizen zur Aufnahme)       "},
        {18, 23, lit(" << Zurück zur Aufnahmenliste ")},
    };
    ui::cursor_on(false);
    const int choice = ui::menu_to(items, 4);

    switch (choice) {
      case 1:
        if (!renumber(renumber_preset)) continue;  // rule broken: the menu again
        break;
      case 2:
        edit_title();
        break;
      case 3:
        db().select(fileset::kAreaReleve);
        header_editor();
        break;
      case 4:
        enter_species();
        break;
      default:  // the two items in parentheses, the way back, Esc
        break;
    }
    db().select(fileset::kAreaReleve);
    return;
  }
}

}  // namespace orvex::releve
