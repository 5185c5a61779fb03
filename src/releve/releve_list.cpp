/*
 * Runs the relevé list screen: a browse over the relevé table whose key handler KVFUNC records the
 * chosen action in KV_MODUS and ends the browse; releve_list then runs that action and starts a
 * fresh browse. The shared ListState carries three things between these calls: the view in KVIEW1,
 * the cursor row in KV_SCRZEIL, and the action in KV_MODUS. The cursor row lets each new browse
 * put the current relevé back where it stood. Optional module hooks live in ListActions and are
 * called only when set. Deleting a relevé frees its data lines and removes its row inside one
 * transaction.
 */
#include "releve/releve_list.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fileset/fileset.h"
#include "fileset/tables.h"
#include "frame/area_rows.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/text.h"
#include "frame/program_exit.h"
#include "releve/releve_menu.h"
#include "store/dbf_table.h"
#include "store/errors.h"
#include "store/field.h"
#include "store/transaction.h"
#include "store/work_areas.h"
#include "ui/browse.h"
#include "ui/dialogs.h"
#include "ui/form_input.h"
#include "ui/hot_keys.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/screen_services.h"

namespace orvex::releve {

namespace {

using text::trim_right;
using ui::ScreenKeeper;
using ui::panel;
using ui::write_in;

using cp437::lit;
using frame::db;
using frame::settings;
namespace fld = fileset::fld;

store::Area& releves() { return db().area(fileset::kAreaReleve); }

// Uses the same AreaRows view that the browse is built on, so it agrees with what the browse
// treats as empty.
bool releve_table_empty() {
  frame::AreaRows rows(releves());
  return rows.empty();
}

// The current relevé's mark: blank becomes "x", anything else blank.
void toggle_mark(store::Area& h) {
  // At the end of the table there is no current record, so nothing is marked.
  if (h.eof()) return;
  // A blank mark becomes kExcludedMark. Any other content, kExcludedMark included, becomes a
  // blank.
  const bool included = h.get(fld::SELEKTIERT) == " ";
  h.replace(fld::SELEKTIERT, included ? fileset::kExcludedMark : " ");
}

// A field of the current record as the screens show it: a date column
// (stored yyyymmdd) as yyyy.mm.dd, everything else as stored.
std::string shown_value(const store::Area& a, int column) {
  const std::string v = a.get(column);
  // For example, a date column holding "12345678" shows as "1234.56.78". Other types, and values
  // that are not 8 characters long, are returned unchanged.
  if (a.field(column).type != 'D' || v.size() != 8) return v;
  return v.substr(0, 4) + "." + v.substr(4, 2) + "." + v.substr(6, 2);
}

// Position of a record to come back to (past the end: record count + 1).
uint32_t here(const store::Area& h) { return h.eof() ? h.record_count() + 1 : h.recno(); }

// ---------------------------------------------------------------- screen

void draw_list_screen() {
  const frame::Settings& s = settings();
  ui::set_color(s.FARB_N);
  ui::clear_screen();

  ui::BUTTON3(0, 1, 3, 78, 1);
  write_in(s.FTITEL, 1, 3, "Dateiname : ");
  write_in(s.FTITEL, 1, 70, "ORVEX 5");
  write_in(s.FTITEL, 2, 3, "Dateititel: ");
  ui::write_at(1, 15, s.AUFNLIDB);
  ui::write_at(2, 15, db().area(fileset::kAreaOptions).get(fld::DATEITITEL));

  write_in(s.FTITEL, 4, 0,
           "   Export   Import   Zeigerwerte   Optionen         Hilfe    Programm beenden");
  // The hot letters are rewritten in FHELL2 over the legends just drawn in FTITEL. Their columns
  // must match the legend strings: "E" at column 3 of row 4 falls on the E of Export. Changing a
  // legend means moving these columns too.
  write_in(s.FHELL2, 1, 3, "D");
  write_in(s.FHELL2, 2, 8, "t");
  write_in(s.FHELL2, 4, 3, "E");
  write_in(s.FHELL2, 4, 12, "I");
  write_in(s.FHELL2, 4, 21, "Z");
  write_in(s.FHELL2, 4, 35, "O");
  write_in(s.FHELL2, 4, 52, "H");
  write_in(s.FHELL2, 4, 70, "b");

  ui::BUTTON3(5, 1, 21, 78, 0);

  // Arrow glyphs 25 (down) and 24 (up), the Enter picture 17 + 217.
  const std::string down(1, '\x19'), up(1, '\x18'), enter = "\x11\xD9";
  // The row-23 columns follow this string: down at 2, up at 5, "Bild" at 8, Enter at 34, "N" at
  // 40, "G" at 57, "L" at 68.
  write_in(s.FTITEL, 23, 0,
           "  " + down + ", " + up + ", Bild" + down + up + "   Aufnahme " + lit("wählen: ") + enter +
               "    Neue Aufnahme    Gehe zu    " + lit("Löschen") + "     ");
  write_in(s.FTITEL, 24, 0,
           "  Esc: Hauptmenu    Auswahl/Exkludieren    Ansicht    (Sortieren)               ");
  write_in(s.FHELL2, 23, 2, down);
  write_in(s.FHELL2, 23, 5, up);
  write_in(s.FHELL2, 23, 8, "Bild" + down + up);
  write_in(s.FHELL2, 23, 34, enter);
  write_in(s.FHELL2, 23, 40, "N");
  write_in(s.FHELL2, 23, 57, "G");
  write_in(s.FHELL2, 23, 68, "L");
  write_in(s.FHELL2, 24, 2, "Esc");
  write_in(s.FHELL2, 24, 21, "u");
  write_in(s.FHELL2, 24, 29, "x");
  write_in(s.FHELL2, 24, 43, "A");
}

// The browse starts with the current relevé on the first list row; these keys
// bring it back to the row it stood on and the highlight onto the title.  n
// rows up and n down scroll the window so that n rows lie above it (fewer when
// the table has fewer).  The physically last record goes to the bottom.
void queue_position_keys() {
  store::Area& h = releves();
  ui::Keyboard& kb = ui::keyboard();
  if (!h.eof() && h.recno() == h.record_count()) {
    kb.stuff(std::vector<int>{ui::key::kCtrlPgDn, ui::key::kRight});
    return;
  }
  // The first list row is 6, so n is the number of rows the relevé stood below the top. For
  // example, KV_SCRZEIL 9 gives n = 3: three Up and three Down. KV_SCRZEIL 6 gives n = 0, so only
  // Right is sent. The window has rows 6 to 20, so at most 14 rows can lie above.
  const int n = std::clamp(list_state().KV_SCRZEIL - 6, 0, 14);
  std::vector<int> keys(static_cast<size_t>(n), ui::key::kUp);
  keys.insert(keys.end(), static_cast<size_t>(n), ui::key::kDown);
  keys.push_back(ui::key::kRight);
  kb.stuff(keys);
}

// KV_MODUS is set by KVFUNC, ANSICHT and HAUPTMENU. The blank that releve_list sets before each
// browse falls to default, so a browse ended without an action only redraws.
void run_list_action(char action) {
  switch (action) {
    case 'Q':
      frame::O5QUIT();
    case 'R':
      // Each ListActions hook may be unset and is called only when it is present.
      if (list_actions().species_view) list_actions().species_view();
      break;
    case 'N':
      if (new_releve_dialog()) releve_menu();
      break;
    case 'E':
      releve_menu();
      break;
    case 'L':
      AUFNLOESCH();
      break;
    case 'X':
      // The reload runs only when the export hook returns true. Area releve is selected before
      // LADENO5W and again after it, so the list reads the relevé table whatever LADENO5W
      // selected.
      if (list_actions().export_menu && list_actions().export_menu()) {
        ui::set_color(settings().FARB_N);
        ui::clear_screen();
        ui::write_at(5, 20, "Zur\x81" "ck zur Aufnahmenansicht...");
        db().select(fileset::kAreaReleve);
        releves().go_top();
        fileset::LADENO5W();
        db().select(fileset::kAreaReleve);
        ui::clear_screen();
      }
      break;
    case 'Z':
      if (list_actions().indicator && list_actions().indicator()) {
        // The module ends the run without the shutdown: the temporary files
        // stay for the next start (the module cleared the shared list's
        // in-use mark when it took area 1).
        ui::set_color("w/n");
        ui::clear_screen();
        throw ProgramExit{frame::kOrderlyExit};
      }
      break;
    case 'I':
      ui::clear_screen();
      if (list_actions().import_menu) list_actions().import_menu();
      break;
    case 'D':
      open_other_fileset();
      break;
    case 'O':
      if (list_actions().options_menu) list_actions().options_menu();
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- questions

bool ask_quit() {
  ScreenKeeper keep;
  panel(settings().FARB_ARTKA, 10, 20, 15, 60);
  ui::write_at(12, 22, "ORVEX beenden?");
  // A true answer makes KVFUNC set mode 'Q' and end the browse.
  return ui::JANEIN(11, 37, 1);
}

bool ask_delete() {
  const frame::Settings& s = settings();
  ScreenKeeper keep;
  panel(s.FARB_WARN, 5, 1, 19, 77);
  ui::write_at(7, 3, "Aufnahme");
  ui::write_at(9, 3, lit("mit sämtlichen Daten"));
  // The exclamation mark: a bar and a dot.
  ui::box(11, 50, 14, 52);
  ui::box(15, 50, 16, 52);
  // KVFUNC calls this only when the list is not empty, so the current record here is a relevé
  // whose long title can be shown.
  ui::tone(180, 1);
  ui::set_color(s.FWARN2);
  ui::write_at(7, 12, releves().get(fld::LANGTITEL));
  ui::write_at(9, 24, lit("unwiderruflich  L Ö S C H E N ?"));
  return ui::JANEIN(11, 25, 2);
}

}  // namespace

ListState& list_state() {
  // A function-local static: one ListState for the whole run, created on the first call and shared
  // by the loop, the key handler and the menus.
  static ListState state;
  return state;
}

// ---------------------------------------------------------------- list loop

void releve_list() {
  ListState& st = list_state();
  // Each call starts in the normal view with the current relevé on the first list row.
  st.KVIEW1 = ' ';
  st.KV_SCRZEIL = 6;
  ui::hot_keys().set_help([] { HILFE(); });

  // The loop has no exit of its own. It ends only through a call that does not come back, or
  // through an exception such as the ProgramExit thrown in run_list_action.
  for (;;) {
    // Reset on every pass so that each action runs once. A browse ended only to change the view
    // just rebuilds the screen.
    st.KV_MODUS = ' ';
    db().select(fileset::kAreaReleve);
    draw_list_screen();
    queue_position_keys();

    ui::BrowseOptions options;
    // The normal view has four columns and runs to column 77. The other views keep only the mark
    // and the title up to column 11, leaving columns 12–77 to KOPFPANEL or FLORPANEL.
    if (st.KVIEW1 == ' ')
      options.columns = {fld::SELEKTIERT, fld::LANGTITEL, fld::DATENZAHL, fld::ARTENZAHL};
    else
      options.columns = {fld::SELEKTIERT, fld::LANGTITEL};
    options.headings = std::vector<std::string>{};
    options.column_separator = " ";
    options.callback = [](int mode, int column) { return KVFUNC(mode, column); };
    frame::AreaRows rows(releves());
    ui::set_color(settings().FARB_N);
    ui::browse(rows, 6, 3, 20, st.KVIEW1 == ' ' ? 77 : 11, options);

    run_list_action(st.KV_MODUS);
  }
}

void open_other_fileset() {
  // A fileset that is still not open is tried again. The program quits only when a retry fails and
  // still no fileset is open. A retry that reports success without an open fileset loops once
  // more.
  fileset::DATEIOEFFN();
  while (!fileset::fileset_open()) {
    if (!fileset::DATEIOEFFN() && !fileset::fileset_open()) frame::O5QUIT();
  }
}

// ---------------------------------------------------------------- key handler

std::string status_text(const ui::FreeSpace& fs) {
  // The drive letter, its free megabytes, C:'s free megabytes and the memory figure in KB, e.g.
  // "D:100/C:200/640".
  return std::string(1, fs.drive) + ":" + std::to_string(ui::megabytes(fs.drive_bytes)) + "/C:" +
         std::to_string(ui::megabytes(fs.c_bytes)) + "/" + std::to_string(fs.memory_kb);
}

void KVSTATUS() {
  std::string text = status_text(ui::free_space());
  // Blanks to the edge wipe the end of a longer figure written before.
  text.resize(std::max<size_t>(text.size(), 17), ' ');
  // Today's disks and memories give longer figures than the 17 columns from
  // column 63: such a text starts further left, so it ends at the screen's
  // edge instead of being cut (a cut "…/2" would read as 2 KB free).
  const int col = std::max(40, std::min(63, 80 - static_cast<int>(text.size())));
  // For example, a 21-character text gives col = max(40, min(63, 59)) = 59, and blanks fill
  // columns 40–58 to wipe earlier output. A 17-character text stays at column 63 and clears
  // nothing.
  if (col < 63) write_in(settings().FARB_N, 22, 40, std::string(static_cast<size_t>(std::max(0, col - 40)), ' '));
  write_in(settings().FTITEL, 22, col, text.substr(0, 80));
}

int KVFUNC(int mode, int /*column*/) {
  ListState& st = list_state();
  const frame::Settings& s = settings();
  int ret = ui::kBrowseContinue;
  // Saved on every call so that queue_position_keys can put the relevé back on this row after the
  // browse ends.
  st.KV_SCRZEIL = ui::cursor_row();
  KVSTATUS();
  const int k = ui::keyboard().last_key();

  // In the empty state only the hint is written; keys are handled only in kBrowseKey mode.
  if (mode == ui::kBrowseEmpty) {
    ui::write_at(8, 10, "Aufnahmenliste ist leer");
    ui::write_at(10, 10, lit("Neue Aufnahme hinzufügen mit: N"));
    write_in(s.FHELL2, 10, 40, "N");
  } else if (mode == ui::kBrowseKey) {
    // Only keys the browse handed over choose a rule: an idle call still sees
    // the key of the last rule as the last key.
    switch (k) {
      case 'N': case 'n':
        st.KV_MODUS = 'N';
        ret = ui::kBrowseEnd;
        break;
      case ui::key::kEnter:
        // On an empty list, Enter opens the new-relevé dialog instead of editing a relevé that
        // does not exist.
        st.KV_MODUS = releve_table_empty() ? 'N' : 'E';
        ret = ui::kBrowseEnd;
        break;
      case 'Q': case 'q': case 'B': case 'b':
        if (ask_quit()) {
          st.KV_MODUS = 'Q';
          ret = ui::kBrowseEnd;
        }
        break;
      // Ending the browse lets the loop rebuild it with the normal view's columns. GEHEZU's
      // stuffed blank arrives here too.
      case ' ':
        st.KVIEW1 = ' ';
        ret = ui::kBrowseEnd;
        break;
      case 'F': case 'f':
        FARBEDIT();
        ret = ui::kBrowseRepaint;
        break;
      case 'U': case 'u':
        AUSWAHL();
        ret = ui::kBrowseRepaint;
        break;
      case 'G': case 'g':
        GEHEZU();
        break;
      case 'H': case 'h':
        HILFE();
        break;
      case 'K': case 'k':
        st.KVIEW1 = 'K';
        ret = ui::kBrowseEnd;
        break;
      case 'T': case 't':
        TITELEDIT();
        break;
      case 'X': case 'x':
        toggle_mark(releves());
        // Returns at once, so the side panels are not redrawn for this key.
        return ui::kBrowseRepaint;
      case ui::key::kDel: case 'L': case 'l':
        // An empty list has no relevé to ask about.
        if (releve_table_empty()) break;
        if (ask_delete()) {
          st.KV_MODUS = 'L';
          ret = ui::kBrowseEnd;
        } else {
          ret = ui::kBrowseRepaint;
        }
        break;
      case 'A': case 'a':
        // ANSICHT either changes KVIEW1 or sets KV_MODUS 'R'. Ending the browse lets the loop
        // rebuild the columns or run the species view.
        ANSICHT();
        ret = ui::kBrowseEnd;
        break;
      case 'D': case 'd':
        st.KV_MODUS = 'D';
        ret = ui::kBrowseEnd;
        break;
      case 'O': case 'o':
        st.KV_MODUS = 'O';
        ret = ui::kBrowseEnd;
        break;
      case 'I': case 'i':
        st.KV_MODUS = 'I';
        ret = ui::kBrowseEnd;
        break;
      case 'M': case 'm': case ui::key::kEsc:
        HAUPTMENU();
        ret = ui::kBrowseEnd;
        break;
      case 'E': case 'e':
        // The key 'E' maps to mode 'X' (export) because mode 'E' already means editing the relevé.
        st.KV_MODUS = 'X';
        ret = ui::kBrowseEnd;
        break;
      case 'Z': case 'z':
        st.KV_MODUS = 'Z';
        ret = ui::kBrowseEnd;
        break;
      default:  // Ins, S and every other key: nothing
        break;
    }
  }

  // In the narrow views the panel is redrawn after every call, so it follows the current relevé as
  // the cursor moves.
  if (st.KVIEW1 == 'K')
    KOPFPANEL();
  else if (st.KVIEW1 == 'E')
    FLORPANEL();
  ui::cursor_on(false);
  return ret;
}

// ---------------------------------------------------------------- actions

void AUFNLOESCH() {
  store::Area& h = releves();
  if (h.eof()) return;
  const std::string code = h.get(fld::ORIG_AUFNR);

  store::Area& d = db().area(fileset::kAreaData);
  const int code_field = d.field_index(fld::AUFNCODE);
  const int line_field = d.field_index(fld::ALFDNR);
  const store::Field& code_f = d.field(code_field);
  const store::Field& line_f = d.field(line_field);
  // The line number 0 right-aligned in the line field's width, e.g. "    0" for width 5. If
  // format_number yields nothing, the text is "0" and is padded below.
  const std::string zero =
      store::format_number(0, line_f.width, line_f.decimals).value_or(std::string(1, '0'));
  // The relevé's lines freed and its row deleted in one transaction: a run
  // cut short anywhere leaves the relevé whole at the next opening, never
  // with part of its lines freed.
  std::vector<uint32_t> lines;
  // The record numbers of the relevé's lines are gathered first. The writes then go through the
  // transaction by those numbers.
  fileset::for_each_line(d, code, [&](store::Area& a) {
    lines.push_back(a.recno());
    return true;
  });
  store::Transaction tx("DELETE");
  for (uint32_t recno : lines) {
    // Code and line number in one write, so a free line never keeps a
    // relevé's line number.
    std::string rec = tx.record(d, recno);
    std::string free_code = fileset::kFreeLineCode;
    // resize pads the free code with blanks, or cuts it, to exactly the code field's width.
    free_code.resize(static_cast<size_t>(code_f.width), ' ');
    rec.replace(static_cast<size_t>(code_f.offset), static_cast<size_t>(code_f.width), free_code);
    std::string line = zero;
    // Right-aligns the zero in the field: width 4 turns "0" into "   0". substr cuts anything
    // wider.
    line.insert(0, static_cast<size_t>(std::max<int>(0, line_f.width - static_cast<int>(line.size()))), ' ');
    rec.replace(static_cast<size_t>(line_f.offset), static_cast<size_t>(line_f.width),
                line.substr(0, static_cast<size_t>(line_f.width)));
    tx.replace(d, recno, std::move(rec));
  }
  const uint32_t row = h.recno();
  tx.remove(h, row);
  tx.commit();
  db().commit_all();
  // Back to the deleted row's number and one step on, so the list goes on from where the relevé
  // stood.
  h.go_to(row);
  h.skip(1);
}

void AUSWAHL() {
  store::Area& h = releves();
  // Options 2 to 4 walk the whole table, so the position is restored at the end.
  const uint32_t remembered = here(h);
  int choice = 0;
  {
    ScreenKeeper keep;
    panel(settings().FARB_AUFKA, 9, 23, 15, 60);
    ui::write_at(9, 35, "Auswahl von Aufnahmen");
    const std::string code = h.get(fld::ORIG_AUFNR);
    std::vector<ui::MenuItem> items = {
        {10, 25, "x Aufn. '" + code + "' ex/inkludieren"},
        {11, 25, "+ Alle Aufn. inkludieren         "},
        {12, 25, "- Alle Aufn. exkludieren         "},
        {13, 25, "* Auswahl invertieren (umkehren) "},
    };
    // Only choices 1 to 4 act; any other result leaves the marks unchanged.
    choice = ui::menu_to(items, 1);
  }

  switch (choice) {
    case 1:
      toggle_mark(h);
      break;
    case 2:
    case 3:
    case 4:
      for (h.go_top(); !h.eof(); h.skip(1)) {
        // 4 flips each mark, 2 sets every mark blank (included), and 3 sets every mark to
        // kExcludedMark.
        if (choice == 4)
          toggle_mark(h);
        else
          h.replace(fld::SELEKTIERT, choice == 2 ? " " : fileset::kExcludedMark);
      }
      break;
    default:
      break;
  }
  h.go_to(remembered);
}

void GEHEZU() {
  store::Area& h = releves();
  // At the end of the table the entry starts as eight blanks, the width of the "!XXXXXXX"
  // template.
  std::string number = h.eof() ? std::string(8, ' ') : h.get(fld::ORIG_AUFNR);
  {
    ScreenKeeper keep;
    panel(settings().FARB_ARTKA, 10, 2, 15, 75);
    ui::write_at(12, 4, "Gehe zu Aufnahme Nr.:");
    ui::cursor_on(true);
    ui::Form form;
    form.add_after(number, "!XXXXXXX");
    form.read();
    ui::cursor_on(false);
  }
  // Case matters from the second character on: the entry's first one was
  // upper-cased by the template.  Not found leaves the table at its end, and
  // the browse shows the last relevé.
  h.scan([&number](const store::Area& a) { return a.get(fld::ORIG_AUFNR) == number; });
  // The blank makes the handler end the browse in the normal view.
  ui::keyboard().stuff(" ");
}

void ANSICHT() {
  ListState& st = list_state();
  ScreenKeeper keep;
  panel(settings().FARB_AUFKA, 9, 23, 14, 55);
  ui::write_at(9, 35, "Ansicht");
  const std::vector<ui::MenuItem> items = {
      {10, 25, " Normal (Aufnahmen) "},
      {11, 25, " Kopfdaten          "},
      {12, 25, " Arten alphabetisch "},
  };
  // Item 3 leaves the view as it is and asks run_list_action for the species view through
  // KV_MODUS.
  switch (ui::menu_to(items, 1)) {
    case 1: st.KVIEW1 = ' '; break;
    case 2: st.KVIEW1 = 'K'; break;
    case 3: st.KV_MODUS = 'R'; break;
    default: break;
  }
}

void HAUPTMENU() {
  ListState& st = list_state();
  int choice = 0;
  {
    ScreenKeeper keep;
    panel(settings().FARB_AUFKA, 4, 5, 22, 50);
    ui::write_at(5, 13, lit("Hauptmenü:"));
    ui::BUTTON3(7, 7, 20, 48, 1);
    // Separator lines on rows 11, 15 and 18, which the menu items skip, group the entries.
    const std::string separator = "    " + std::string(8, '\xC4');
    for (int row : {11, 15, 18}) ui::write_at(row, 9, separator);
    const std::vector<ui::MenuItem> items = {
        {8, 9, " (Neue Datei erstellen)"},
        {9, 9, lit(" Datei öffnen")},
        {10, 9, " Sicherungskopie auf Diskette"},
        {12, 9, " Export in Fremdformate"},
        {13, 9, " Import"},
        {14, 9, " Zeigerwertberechnungen"},
        {16, 9, " Optionen"},
        {17, 9, " (Hilfe)"},
        {19, 9, " Beenden"},
    };
    choice = ui::menu_to(items, 1);
  }
  // Choice numbers follow the item order. New file and open file both lead to 'D'. Item 8,
  // (Hilfe), falls to default and does nothing.
  switch (choice) {
    case 1:
    case 2:
      st.KV_MODUS = 'D';
      break;
    case 3: {
      store::Area& h = releves();
      // The backup hook may move the relevé pointer, so the position is remembered and restored.
      const uint32_t remembered = here(h);
      if (list_actions().backup) list_actions().backup();
      h.go_to(remembered);
      break;
    }
    case 4: st.KV_MODUS = 'X'; break;
    case 5: st.KV_MODUS = 'I'; break;
    case 6: st.KV_MODUS = 'Z'; break;
    case 7: st.KV_MODUS = 'O'; break;
    case 9: frame::O5QUIT();
    default: break;  // (Hilfe), Esc
  }
}

void KOPFPANEL() {
  const frame::Settings& s = settings();
  const std::string old = ui::set_color(s.FARB_N);
  // Clears the area right of the narrow browse (rows 6–20, columns 12–77) and draws the dividing
  // line at column 12.
  ui::clear_region(6, 12, 20, 77);
  {
    const std::string line_color = ui::set_color(s.FARB_B2_DU);
    ui::box(6, 12, 20, 12);
    ui::set_color(line_color);
  }

  store::Area& k = db().area(fileset::kAreaHeaderDef);
  store::Area& h = releves();
  const int type_field = k.field_index(fld::FIELD_TYPE);
  const int name_field = k.field_index(fld::FIELD_NAME);
  const int len_field = k.field_index(fld::FIELD_LEN);
  const int label_field = k.field_index(fld::K_BEZEICHN);
  int row = 6;
  // Stops after row 20, at the end of the definitions, or as soon as a key is waiting, so pending
  // input ends the drawing early.
  for (k.go_top(); row < 21 && !k.eof() && ui::keyboard().peek() == 0; k.skip(1)) {
    const char type = k.get(type_field)[0];
    // Lower-case hidden items and unknown types are skipped and take no row.
    if (std::string_view("CNDX").find(type) == std::string_view::npos) continue;
    ui::write_at(row, 14, k.get(label_field));
    // Caption rows and items of length 0 show only their label.
    if (type != 'X' && k.get_number(len_field) > 0) {
      const int col = ui::cursor_col();
      // The value is found by the definition's field name in the relevé table's layout. A name
      // that is not there shows just ": ".
      const int column = h.layout().find(trim_right(k.get(name_field)));
      std::string value = ": " + (column >= 0 ? shown_value(h, column) : std::string());
      // Only text items are cut to end at column 78; with the cursor at 30, at most 48 characters,
      // ": " included.
      if (type == 'C') value = value.substr(0, static_cast<size_t>(std::max(0, 78 - col)));
      ui::write_at(row, col, value);
    }
    ++row;
  }
  ui::set_color(old);
}

void FLORPANEL() {
  const frame::Settings& s = settings();
  const std::string old = ui::set_color(s.FARB_N);
  ui::clear_region(6, 12, 20, 77);
  {
    const std::string line_color = ui::set_color(s.FARB_B2_DU);
    ui::box(6, 12, 20, 12);
    ui::set_color(line_color);
  }

  store::Area& h = releves();
  // At the end of the table no lines are listed, and only the Datenzahl line is written.
  if (!h.eof()) {
    const std::string code = h.get(fld::ORIG_AUFNR);
    store::Area& d = db().area(fileset::kAreaData);
    const int layer_field = d.field_index(fld::STR);
    const int deck_field = d.field_index(fld::DECK);
    const int name_field = d.field_index(fld::ARTNAME);
    int row = 6;
    fileset::for_each_line(d, code, [&](store::Area& a) {
      // Lines go on rows 6–19 only, because row 20 holds the Datenzahl line. A waiting key ends
      // the listing early.
      if (row >= 20 || ui::keyboard().peek() != 0) return false;
      const std::string line =
          a.get(layer_field) + " " + a.get(deck_field) + " " + a.get(name_field);
      // 63 characters from column 14 end at column 76, inside the cleared area.
      ui::write_at(row++, 14, line.substr(0, 63));
      return true;
    });
  }
  ui::write_at(20, 14, "Datenzahl: " + h.get(fld::DATENZAHL));
  ui::set_color(old);
}

void TITELEDIT() {
  const frame::Settings& s = settings();
  store::Area& o = db().area(fileset::kAreaOptions);
  const std::string old = ui::set_color(s.FARB_N);
  ui::cursor_on(true);
  ui::Form form;
  form.add(2, 15,
           ui::FieldBinding([&o] { return o.get(fld::DATEITITEL); },
                            [&o](const std::string& v) {
                              // One record, written whole or not at all.
                              const store::Field& f = o.field(o.field_index(fld::DATEITITEL));
                              // The title is padded or cut to the field's width and written into a
                              // copy of the whole options record, which the transaction then
                              // replaces.
                              std::string rec = o.record();
                              rec.replace(static_cast<size_t>(f.offset), static_cast<size_t>(f.width),
                                          text::pad(v, static_cast<size_t>(f.width))
                                              .substr(0, static_cast<size_t>(f.width)));
                              const uint32_t recno = o.recno();
                              store::Transaction tx("REPLACE");
                              tx.replace(o, recno, std::move(rec));
                              tx.commit();
                              o.go_to(recno);
                            }));
  form.read();
  ui::cursor_on(false);
  // Shows the title as stored, with blanks padded to the field's width.
  ui::write_at(2, 15, o.get(fld::DATEITITEL));
  ui::set_color(old);
}

void FARBEDIT() {
  frame::Settings& s = settings();
  // Colour texts are short; room to write a longer one is given by blanks.
  constexpr size_t kWidth = 30;
  std::string title = s.FTITEL, hot = s.FHELL2, normal = s.FARB_N;
  // Each colour text is padded to 30 columns so the form field leaves room to type a longer one.
  for (std::string* v : {&title, &hot, &normal}) v->resize(std::max(kWidth, v->size()), ' ');
  ui::Form form;
  form.add(6, 5, title);
  form.add(7, 5, hot);
  form.add(8, 5, normal);
  form.read();
  // The padding is trimmed off again before the texts are stored.
  s.FTITEL = trim_right(title);
  s.FHELL2 = trim_right(hot);
  s.FARB_N = trim_right(normal);
  // The legends drawn by the shared dialogs follow the list's colours.
  ui::dialog_colors().FTITEL = s.FTITEL;
  ui::dialog_colors().FHELL2 = s.FHELL2;
  ui::set_color(s.FARB_N);
}

void HILFE() {
  ScreenKeeper keep;
  panel(settings().FARB_ARTKA, 5, 5, 20, 75);
  // A sad little face of box characters.
  const std::vector<std::string> face = {
      "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",  // row 6
      "\xB3  o   o  \xB3",
      "\xB3    \xB3    \xB3",
      "\xB3    \xC1    \xB3",
      "\xB3         \xB3",
      "\xB3  \xDA\xC4\xC4\xC4\xBF  \xB3",
      "\xB3  \xB3   \xB3  \xB3",
      "\xB3         \xB3",
      "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",  // row 14
  };
  // The face fills rows 6–14 from column 7, left of the text at column 22.
  for (size_t i = 0; i < face.size(); ++i) ui::write_at(6 + static_cast<int>(i), 7, face[i]);
  ui::write_at(7, 22, "Leider gibt es noch keine");
  ui::write_at(8, 22, "eingebaute Hilfe-Funktion.");
  ui::write_at(14, 22, "Weiter mit Eingabetaste \x11\xD9");
  // The panel stays up until keyboard().wait() returns.
  ui::keyboard().wait();
}

// ---------------------------------------------------------------- later parts

ListActions& list_actions() {
  // Every hook starts unset. Each caller in this file checks that a hook is present before calling
  // it.
  static ListActions actions;
  return actions;
}

}  // namespace orvex::releve
