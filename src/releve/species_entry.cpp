#include "releve/species_entry.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fileset/scales.h"
#include "fileset/tables.h"
#include "frame/area_rows.h"
#include "frame/error_screens.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/text.h"
#include "releve/abbrev_search.h"
#include "releve/header_data.h"
#include "species/species_list.h"
#include "store/work_areas.h"
#include "ui/browse.h"
#include "ui/dialogs.h"
#include "ui/form_input.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/pick_list.h"
#include "ui/screen_services.h"

namespace orvex::releve {

namespace {

using text::pad;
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

store::Area& work() { return db().area(fileset::kAreaWork); }
store::Area& options() { return db().area(fileset::kAreaOptions); }

// Widths of the sociability and vitality inputs as the file set sets them.
int sociability_width() {
  return std::clamp(static_cast<int>(options().get_number(fld::DECKSOZ)), 0, 9);
}
int vitality_width() {
  return std::clamp(static_cast<int>(options().get_number(fld::DECKVIT)), 0, 9);
}

// The display line of a work-table line, its cover block as wide as the
// three inputs of the new-line card together.
std::string display_line(std::string_view layer, std::string_view deck, std::string_view soz,
                         std::string_view vit, std::string_view name, std::string_view code) {
  return fileset::AAZEILE(layer, deck, soz, vit, name, code, sociability_width(), vitality_width());
}

void rebuild_display_line(store::Area& w) {
  w.replace(fld::AAZEILE, display_line(w.get(fld::STR), w.get(fld::DECK), w.get(fld::DECK_SOZ),
                                       w.get(fld::DECK_VIT), w.get(fld::ARTNAME),
                                       w.get(fld::SPCODE1)));
}

// The name a species-list entry enters a relevé with: the part before the
// first brace (the remark is dropped), padded to the field.
std::string card_name(const std::string& list_name) {
  return pad(fileset::stored_species_name(list_name.substr(0, list_name.find_first_of("{}"))),
             fileset::kNameWidth);
}

bool has_remark(const std::string& list_name) {
  return list_name.find_first_of("{}") != std::string::npos;
}

// The work table shows the lines in the order entered while the screen runs;
// its ordering comes back for saving, however the screen is left.
class WorkOrderOff {
 public:
  WorkOrderOff() : saved_(work().order()) { work().set_order(0); }
  ~WorkOrderOff() {
    if (work().used()) work().set_order(saved_ > 0 ? saved_ : std::min(1, work().index_count()));
  }
  WorkOrderOff(const WorkOrderOff&) = delete;
  WorkOrderOff& operator=(const WorkOrderOff&) = delete;

 private:
  int saved_;
};

// ---------------------------------------------------------------- entry state

struct EntryState {
  std::string abbrev;              // at most 50 characters
  std::string last_layer = " ";    // preset of the next card
  std::vector<HitRow> rows;        // hit list
  int highlighted = -1;            // index into rows, -1 when no species row
};

constexpr size_t kMaxAbbrev = 50;
constexpr int kAbbrevRow = 11;
constexpr int kAbbrevCol = 14;
constexpr int kAbbrevWidth = 51;
constexpr int kHitTop = 13;  // row of hit row 0
constexpr int kHitCol = 3;

const std::vector<std::string>& command_items() {
  static const std::vector<std::string> items = {
      lit(" << Zurück zur Aufnahmenliste  "), " Kopfdaten                     ",
      " Externe Artenliste bearbeiten ",      " Interne Artenliste erweitern  ",
      " Optionen                      ",      " (Neue Aufnahme eingeben)      "};
  return items;
}

// ---------------------------------------------------------------- drawing

// The newest lines of the work table (deleted ones aside) in rows 3-9, the
// newest at the bottom once the window is full.
void draw_last_lines() {
  store::Area& w = work();
  std::vector<std::string> lines;
  w.go_bottom();
  while (!w.eof() && lines.size() < 7) {
    lines.push_back(w.get(fld::AAZEILE) + " " + w.get(fld::ALFDNR));
    w.skip(-1);
    if (w.bof()) break;
  }
  std::reverse(lines.begin(), lines.end());
  for (size_t i = 0; i < lines.size(); ++i) ui::write_at(3 + static_cast<int>(i), 3, lines[i]);
}

void draw_abbrev(const std::string& abbrev) {
  write_in(settings().FARB_ABK, kAbbrevRow, kAbbrevCol, pad(abbrev, kAbbrevWidth));
}

void draw_entry_screen() {
  const frame::Settings& s = settings();
  ui::set_color(s.FARB_N);
  ui::clear_screen();
  ui::write_at(0, 1, "Dateneingabe:");
  ui::write_at(1, 1, "Aufnahme: " + trim_right(db().area(fileset::kAreaReleve).get(fld::LANGTITEL)));

  ui::BUTTON3(2, 1, 10, 78, 0);
  draw_last_lines();

  write_in(s.FHELL1, kAbbrevRow, 3, "Art(Abk.):");
  draw_abbrev("");
  write_in(s.FHELL2, kAbbrevRow, 72, "\x19 \x18 " + kEnterGlyph);

  ui::BUTTON3(12, 12, 19, 46, 1);
  const auto& items = command_items();
  for (size_t i = 0; i < items.size(); ++i) ui::write_at(13 + static_cast<int>(i), 14, items[i]);

  write_in(s.FTITEL, 24, 0, lit("    Esc: Zurück"));
}

// The area below the abbreviation line, cleared and sunken.
void clear_lower_area() {
  ui::set_color(settings().FARB_N);
  ui::clear_region(12, 1, 23, 78);
  ui::BUTTON3(12, 1, 23, 78, 0);
}

void draw_hit_row(const EntryState& st, int i) {
  const frame::Settings& s = settings();
  write_in(i == st.highlighted ? s.FARB_FELD : s.FARB_N, kHitTop + i, kHitCol,
           st.rows[static_cast<size_t>(i)].text);
}

// ---------------------------------------------------------------- search

// Asks the keyboard whether a key waits.  The front end is asked only every
// so many names: a terminal poll brings the display up to date each time.
class KeyWaitingProbe {
 public:
  bool operator()() {
    if (ui::keyboard().buffered() > 0) return true;
    if (calls_++ % kEvery != 0) return false;
    return ui::keyboard().peek() != 0;
  }

 private:
  static constexpr unsigned kEvery = 1024;  // some 20 microseconds of walking
  unsigned calls_ = 0;
};

void rebuild_hit_list(EntryState& st) {
  clear_lower_area();
  KeyWaitingProbe probe;
  st.rows = build_hit_list(st.abbrev, db().area(fileset::kAreaInternal),
                           db().area(fileset::kAreaSpecies), [&probe] { return probe(); });
  st.highlighted = first_species_row(st.rows);
  for (int i = 0; i < static_cast<int>(st.rows.size()); ++i) draw_hit_row(st, i);
  ui::set_cursor(kAbbrevRow, kAbbrevCol + static_cast<int>(st.abbrev.size()));
}

void not_found_message(const std::string& abbrev) {
  const frame::Settings& s = settings();
  panel(s.FWARN1, 13, 3, 22, 75);
  write_in(s.FWARN2, 14, 5, "'" + abbrev + "' nicht vorhanden!");
  warning_tone(1);
  ui::write_at(16, 5, lit("Um einen Artnamen nur zur aktuellen Datei hinzuzufügen, wählen Sie"));
  ui::write_at(17, 5, "bitte 'Interne Artenliste erweitern'.");
  ui::write_at(18, 5, lit("Um einen Artnamen auch in allen zukünftigen Dateien zur Verfügung zu"));
  ui::write_at(19, 5, lit("haben, wählen Sie bitte 'Externe Artenl. bearb.' und 'Erweitern'."));
  ui::OK(20, 35);
  ui::set_color(s.FARB_N);
}

// The chosen species: which list, which record.
struct Chosen {
  HitSource source = HitSource::kSeparator;
  long recno = -1;
};

// The search loop, started with its first character.  Returns a species or
// nothing (source kSeparator).
Chosen species_search(EntryState& st, int first_key) {
  st.abbrev.assign(1, cp437::upper(static_cast<char>(first_key)));
  draw_abbrev(st.abbrev);
  rebuild_hit_list(st);
  ui::Keyboard& kb = ui::keyboard();
  for (;;) {
    const int k = kb.wait();
    if (k == ui::key::kEnter) {
      // A species row is on show: it is the highlighted one.  (A key typed
      // ahead may have cut the list short before its separator row.)
      if (st.highlighted >= 0) {
        const HitRow& row = st.rows[static_cast<size_t>(st.highlighted)];
        return {row.source, row.recno};
      }
      not_found_message(st.abbrev);
      return {};
    }
    if (k == ui::key::kUp || k == ui::key::kDown) {
      if (st.rows.size() < 2 || st.highlighted < 0) continue;
      const int step = k == ui::key::kUp ? -1 : 1;
      int next = st.highlighted + step;
      while (next >= 0 && next < static_cast<int>(st.rows.size()) &&
             st.rows[static_cast<size_t>(next)].source == HitSource::kSeparator)
        next += step;
      if (next < 0 || next >= static_cast<int>(st.rows.size())) continue;
      const int old = st.highlighted;
      st.highlighted = next;
      draw_hit_row(st, old);
      draw_hit_row(st, next);
      continue;
    }
    if (k == ui::key::kBackspace || k == ui::key::kLeft) {
      if (st.abbrev.size() <= 1) return {};
      st.abbrev.pop_back();
      draw_abbrev(st.abbrev);
      rebuild_hit_list(st);
      continue;
    }
    if (k == ui::key::kEsc) return {};
    if (k >= 32 && k <= 255) {
      if (st.abbrev.size() >= kMaxAbbrev) continue;
      st.abbrev.push_back(static_cast<char>(k));
      draw_abbrev(st.abbrev);
      rebuild_hit_list(st);
    }
  }
}

// ---------------------------------------------------------------- new line

void duplicate_message(const std::string& name, const std::string& layer,
                       const std::string& cover) {
  const frame::Settings& s = settings();
  ScreenKeeper keep;
  panel(s.FWARN1, 18, 6, 23, 70);
  write_in(s.FWARN2, 19, 8, name);
  ui::write_at(20, 8, "in Schicht " + layer);
  ui::write_at(21, 8, "ist mit Deckung " + cover);
  ui::write_at(22, 8, "bereits in der Aufnahme!");
  warning_tone(3);
  ui::OK(20, 38);
}

void new_line_card(EntryState& st, const Chosen& chosen) {
  const frame::Settings& s = settings();
  store::Area& list = db().area(chosen.source == HitSource::kInternal ? fileset::kAreaInternal
                                                                      : fileset::kAreaSpecies);
  list.go_to(static_cast<uint32_t>(chosen.recno));
  const std::string list_name = list.get(fld::ARTNAME);
  const std::string code = list.get(fld::SPCODE1);
  const std::string name = card_name(list_name);

  // 1.-7.
  clear_lower_area();
  ui::write_at(14, 3, "Artname : ");
  write_in(s.FHELL2, 14, 13, name + " " + code);

  std::string layer = pad(st.last_layer, 1);
  std::string cover(static_cast<size_t>(fileset::kDeckWidth), ' ');
  std::string soz(static_cast<size_t>(sociability_width()), ' ');
  std::string vit(static_cast<size_t>(vitality_width()), ' ');

  ui::write_at(16, 3, "Schicht : _");
  std::string layers = "(";
  for (char c : trim_right(options().get(fld::STRDISKRLI))) layers += std::string(" ") + c;
  ui::write_at(16, 25, layers + " )");
  ui::write_at(17, 3, "Deckung :");
  ui::write_at(17, 25, "(" + trim(options().get(fld::DECKDISKRL)) + ")");
  ui::write_at(18, 3, lit("    Soziabilität             (Ändern ") + "\x1A" + " Optionen)");
  ui::write_at(18, 3, lit("    Soziabilität :"));
  ui::write_at(19, 3, lit("    Vitalität    :"));
  ui::write_at(20, 3, "Zusatz1 :");
  ui::write_at(21, 3, "Zusatz2 :");
  write_in(s.FTITEL, 24, 3, pad("Esc: Abbrechen", 25) + kEnterGlyph + "..Speichern");

  // 9. The cover may be left upwards unchecked (back to the layer), and Up
  // in the layer ends the whole form: a card that ends with an input
  // outside its list is refused with the tone and edited again.
  int last = 0;
  for (;;) {
    ui::Form form;
    form.add(16, 13, layer, "!", [&layer] {
      if (fileset::layer_input_ok(layer)) return true;
      warning_tone(2);
      return false;
    });
    form.add(17, 13, cover, "XXXX", [&cover] {
      if (fileset::cover_input_ok(cover) || ui::keyboard().last_key() == ui::key::kUp) return true;
      warning_tone(2);
      return false;
    });
    // After the labels "    Soziabilität :" and "    Vitalität    :".
    constexpr int kAfterLabel = 3 + 18 + ui::Form::kWriteAfterGap;
    if (!soz.empty()) form.add(18, kAfterLabel, soz, std::string(soz.size(), 'X'));
    if (!vit.empty()) form.add(19, kAfterLabel, vit, std::string(vit.size(), 'X'));

    // 8. With a layer preset the cursor starts on the cover.
    if (layer != " ") ui::keyboard().stuff(std::vector<int>{ui::key::kEnter});
    last = form.read();
    if (last == ui::key::kEsc) break;
    if (fileset::layer_input_ok(layer) && (trim(cover).empty() || fileset::cover_input_ok(cover)))
      break;
    warning_tone(2);
  }
  st.last_layer = layer;
  if (last == ui::key::kEsc) return;
  // The value checked against the scale is the trimmed one; it is stored
  // as checked, without a leading blank.
  cover = pad(trim(cover), fileset::kDeckWidth);
  if (trim(cover).empty()) {
    warning_tone(3);
    return;
  }

  // 10. One line per species and layer.
  store::Area& w = work();
  db().select(fileset::kAreaWork);
  if (w.scan([&](const store::Area& a) {
        return a.get(fld::ARTNAME) == name && a.get(fld::STR) == layer;
      })) {
    duplicate_message(name, layer, w.get(fld::DECK));
    return;
  }

  // 11. ALFDNR stays 0 until the relevé is saved.
  w.append_blank();
  w.replace(fld::ALFDNR, 0.0);
  w.replace(fld::ARTNAME, name);
  w.replace(fld::SPCODE1, code);
  w.replace(fld::STR, layer);
  w.replace(fld::DECK, cover);
  w.replace(fld::DECK_SOZ, soz);
  w.replace(fld::DECK_VIT, vit);
  w.replace(fld::AAZEILE, display_line(layer, cover, soz, vit, name, code));

  // 12. A species from the shared list, or a name whose remark was dropped,
  // gets a record of its own (a duplicate of an existing name is removed
  // by the recount when the file set is next opened).
  store::Area& internal = db().area(fileset::kAreaInternal);
  if (chosen.source == HitSource::kInternal && !has_remark(list_name)) {
    internal.go_to(static_cast<uint32_t>(chosen.recno));
    internal.replace(fld::STET, internal.get_number(fld::STET) + 1);
  } else {
    internal.append_blank();
    internal.replace(fld::ARTNAME, name);
    internal.replace(fld::SPCODE1, code);
    internal.replace(fld::STET, 1.0);
    // Counted in the header at once, so that nothing written lies beyond
    // the count when the run ends without the orderly exit.
    internal.table().flush();
  }
}

// ---------------------------------------------------------------- browse

void edit_card() {
  const frame::Settings& s = settings();
  store::Area& w = work();
  ScreenKeeper keep;
  panel(s.FARB_AUFKA, 3, 2, 13, 70);
  ui::write_at(4, 4, "Artname     : " + w.get(fld::ARTNAME));
  auto field = [&w](const char* name) {
    return ui::FieldBinding([&w, name] { return w.get(name); },
                            [&w, name](const std::string& v) { w.replace(name, v); });
  };
  ui::Form form;
  ui::write_at(6, 4, "Schicht     :");
  form.add_after(field(fld::STR), "!");
  ui::write_at(7, 4, "Deckung     :");
  form.add_after(field(fld::DECK), "XXXX");
  ui::write_at(8, 4, lit("Soziabilität:"));
  form.add_after(field(fld::DECK_SOZ), "XX");
  ui::write_at(9, 4, lit("Vitalität   :"));
  form.add_after(field(fld::DECK_VIT), "X");
  ui::write_at(10, 4, lit("(Hinweis: Code und Artname dürfen verständlicherweise nicht"));
  ui::write_at(11, 4, lit("getrennt voneinander verändert werden. Zur Korrektur daher bitte"));
  ui::write_at(12, 4, lit("ganze Zeile löschen und neu einfügen!)"));
  form.read();
  rebuild_display_line(w);
}

// The deletion question of the lines browse.  Ja marks the line deleted and
// moves to the line before it; the browse ends when there is none.
int delete_question() {
  const frame::Settings& s = settings();
  store::Area& w = work();
  bool yes;
  {
    ScreenKeeper keep;
    panel(s.FWARN1, 10, 1, 17, 77);
    write_in(s.FWARN2, 12, 2, lit("Löschen '") + trim_right(w.get(fld::ARTNAME)) + "'");
    ui::tone(180, 1);
    yes = ui::JANEIN(13, 30, 1);
  }
  if (!yes) return ui::kBrowseContinue;
  w.delete_record();
  w.skip(-1);
  return w.bof() ? ui::kBrowseEnd : ui::kBrowseRepaint;
}

// Key handler of the lines browse.
int LINESFUNC(int mode, int /*column*/) {
  if (mode == ui::kBrowseBottomHit || mode == ui::kBrowseEmpty) return ui::kBrowseEnd;
  if (mode != ui::kBrowseKey) return ui::kBrowseContinue;
  switch (ui::keyboard().last_key()) {
    case ui::key::kEsc:
    case 'M':
    case 'm':
    case 'U':
    case 'u':
      return ui::kBrowseEnd;
    case ui::key::kEnter:
      edit_card();
      return ui::kBrowseRepaint;
    case ui::key::kDel:
    case 'L':
    case 'l':
      return delete_question();
    case 'A':
    case 'a':
      return ui::kBrowseRepaint;
    default:  // Ins, E, S and the rest
      return ui::kBrowseContinue;
  }
}

void browse_lines() {
  db().select(fileset::kAreaWork);
  store::Area& w = work();
  w.go_bottom();
  ui::BrowseOptions opt;
  opt.columns = {fld::AAZEILE, fld::ALFDNR};
  opt.headings = std::vector<std::string>{};
  opt.column_separator = " ";
  opt.callback = [](int mode, int column) { return LINESFUNC(mode, column); };
  opt.start_row = 6;  // the last line at the bottom of the window
  frame::AreaRows rows(w);
  ui::set_color(settings().FARB_N);
  ui::browse(rows, 3, 3, 9, 77, opt);
}

// ---------------------------------------------------------------- commands

// The command list: a number 1-6, or 0 when closed without a command (Esc, or
// Up on the first item).
int pick_command() {
  ui::set_color(settings().FARB_N);
  return ui::pick_list(13, 14, 18, 44, command_items(), [](int mode, int, int) {
    if (mode == ui::kPickTopHit) return static_cast<int>(ui::kPickEnd);
    if (mode != ui::kPickOtherKey) return static_cast<int>(ui::kPickContinue);
    switch (ui::keyboard().last_key()) {
      case ui::key::kEnter:
        return static_cast<int>(ui::kPickChoose);
      case ui::key::kEsc:
        return static_cast<int>(ui::kPickEnd);
      default:
        return static_cast<int>(ui::kPickContinue);
    }
  });
}

}  // namespace

void load_releve(std::string_view code) {
  frame::RoutineScope routine("AUFNLADEN", __LINE__);
  store::WorkAreas& areas = db();
  store::Area& w = work();
  areas.select(fileset::kAreaWork);
  w.zap();

  store::Area& data = areas.area(fileset::kAreaData);
  int number = 0;
  fileset::for_each_line(data, code, [&](store::Area& data) {
    const std::string letter = data.get(fld::STR);
    const std::string layer(1, letter.empty() ? ' ' : fileset::STR_H2U(letter[0]));
    const std::string name = data.get(fld::ARTNAME);
    const std::string spcode = data.get(fld::SPCODE1);
    const std::string deck = data.get(fld::DECK);
    const std::string soz = data.get(fld::DECK_SOZ);
    const std::string vit = data.get(fld::DECK_VIT);
    w.append_blank();
    w.replace(fld::ALFDNR, static_cast<double>(++number));
    w.replace(fld::SPCODE1, spcode);
    w.replace(fld::DECK, deck);
    w.replace(fld::STR, layer);
    w.replace(fld::ARTNAME, name);
    w.replace(fld::DECK_SOZ, soz);
    w.replace(fld::DECK_VIT, vit);
    w.replace(fld::AAZEILE, display_line(layer, deck, soz, vit, name, spcode));
    return true;
  });
}

std::string entry_screen() {
  frame::RoutineScope routine("ARTEINGABE", __LINE__);
  db().select(fileset::kAreaWork);
  WorkOrderOff order_off;
  EntryState st;
  ui::Keyboard& kb = ui::keyboard();
  for (;;) {
    db().select(fileset::kAreaWork);
    draw_entry_screen();
    const int k = kb.wait();
    if (k >= 32 && k <= 255) {
      const Chosen chosen = species_search(st, k);
      if (chosen.source != HitSource::kSeparator) new_line_card(st, chosen);
    } else if (k == ui::key::kDown) {
      switch (pick_command()) {
        case 1:
          return "NE";
        case 2:
          header_editor();
          break;
        case 3:
          db().select(fileset::kAreaSpecies);
          species::species_list_screen();
          break;
        case 4:
          db().select(fileset::kAreaInternal);
          species::species_card(true);
          break;
        case 5:
          fileset::EINGOPTION(12);
          break;
        case 6:
          return "MM";
        default:
          break;
      }
    } else if (k == ui::key::kUp) {
      browse_lines();
    } else if (k == ui::key::kEsc) {
      return "MM";
    }
  }
}

std::string warning_tone(int kind) {
  switch (kind) {
    case 1:
      ui::tone(80, 1);
      break;
    case 2:
      ui::tone(380, 1);
      ui::tone(80, 1);
      break;
    case 3:
      ui::tone(80, 1);
      ui::tone(180, 1);
      break;
    default:
      ui::tone(2000, 1);
      break;
  }
  return {};
}

}  // namespace orvex::releve
