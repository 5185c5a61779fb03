// The assignment run: the indicator-value table opened and ordered, the
// protocol, the assignment table with the pairs of the included relevés,
// the matching of every pair with the manual dialog, and the closing menu.
#include <unordered_set>

#include "fileset/tables.h"
#include "frame/area_rows.h"
#include "frame/error_screens.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "indicator/indicator.h"
#include "indicator/zw_common.h"
#include "platform/cp437.h"
#include "platform/file_ops.h"
#include "platform/text.h"
#include "store/table_copy.h"
#include "store/work_areas.h"
#include "ui/browse.h"
#include "ui/dialogs.h"
#include "ui/form_input.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/screen_services.h"

namespace orvex::indicator {

using cp437::lit;
using detail::TextOut;
using frame::db;
using frame::settings;
namespace fld = fileset::fld;

namespace {

// The table's order keeps each layer's letter case after the upper-cased name, while the
// assignment table upper-cases the name and the layer together. The names are relative, so these
// files go to the current directory.
constexpr const char* kTableKey = "upper(ARTNAME)+STR";
constexpr const char* kAssignKey = "upper(ARTNAME+STR)";
constexpr const char* kProtocolName = "Protokol.TXT";
constexpr const char* kSavedAssignment = "ZW_TEMP.O5Z";

// The protocol stays open across the dialogs of one run.
TextOut& protocol() {
  // One TextOut shared by the run and ZW_AUSWAHL. It is opened in step 4 of ZWZUORDNEN and closed
  // only by protocol_end.
  static TextOut p;
  return p;
}

// The protocol is flushed after every entry, so each decision is on disk as soon as it is written.
void protocol_lines(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) protocol().line(l);
  protocol().flush();
}

// The protocol's last line; it gets no line end.
void protocol_end(const char* last) {
  // Called once per run: with "Zuordnung abgebrochen" when the dialog is left with Esc, or with
  // "Protokoll Ende" after the last pair.
  protocol().line("");
  protocol().write(last);
  protocol().close();
}

// The index file of a table: its name up to and including the first "." of
// the file name, then "IXZ".  Only the name's own dots count, so that a
// directory with a dot in its name does not change the result.
std::string index_name(const std::string& table) {
  // "C:\DATA.V1\Zwerte94.o5z" gives "C:\DATA.V1\Zwerte94.IXZ", "a.b.c" gives "a.IXZ", and a name
  // without a dot such as "ZW" gives "ZW.IXZ".
  const std::size_t slash = table.find_last_of("\\:/");
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = table.find('.', start);
  return (dot == std::string::npos ? table + "." : table.substr(0, dot + 1)) + "IXZ";
}

// Reads the area's current record. A blank STR gives the layer ' ', and the values are ZW_L to
// ZW_N joined.
TableEntry entry_of(const store::Area& a) {
  TableEntry e;
  e.name = a.get("ARTNAME");
  const std::string str = a.get("STR");
  e.layer = str.empty() ? ' ' : str[0];
  for (int i = 0; i < kIndicators; ++i) e.values += a.get(std::string("ZW_") + kLetters[i]);
  return e;
}

// The entry's six values and the flag into the current pair, in one write
// (the fields follow one another in the assignment table).
void set_pair(store::Area& pair, const std::string& values, char flag) {
  // The 19 bytes from ZW_L's offset are overwritten, so the six value fields must lie next to each
  // other with widths adding up to kValuesWidth.
  std::string rec = pair.record();
  const std::size_t at = static_cast<std::size_t>(pair.field(pair.field_index("ZW_L")).offset);
  rec.replace(at, kValuesWidth, text::pad(values, kValuesWidth));
  rec[static_cast<std::size_t>(pair.field(pair.field_index("ZW_FLAG")).offset)] = flag;
  pair.replace_record(rec);
}

void matching_head() {
  const frame::Settings& s = settings();
  ui::set_color(s.FARB_N);
  ui::clear_region(0, 0, 3, 79);
  ui::write_at(0, 2, lit("Zeigerwerte für folgende Art zuweisen:"));
  ui::BUTTON3(1, 0, 3, 79, 1);
}

void key_help() {
  const std::string arrows = "\x19\x18";
  detail::help_line(18, 4, "\x11\xD9", "  .. zuordnen aus Liste");
  detail::help_line(19, 4, "\x9A", "berspringen (keine ZW zuordnen)");
  const frame::Settings& s = settings();
  int c = 4;
  auto part = [&](const std::string& color, const std::string& t) {
    ui::write_in(color, 20, c, t);
    c += static_cast<int>(t.size());
  };
  part(s.FHELL2, arrows);
  part(s.FARB_N, "  Bild");
  part(s.FHELL2, arrows);
  part(s.FARB_N, "  Strg");
  part(s.FARB_N, "+");
  part(s.FHELL2, "Bild");
  part(s.FHELL2, arrows);
  part(s.FARB_N, "  ");
  part(s.FHELL2, "G");
  part(s.FARB_N, "ehe zu");
  detail::help_line(21, 4, "V", "orhergehende Art nochmals zuordnen");
  detail::help_line(22, 4, "Esc", " .. Abbrechen");
}

// The pair's name and the wanted layer as asking for its layer.
void show_layer_question(const std::string& name, char wanted) {
  const frame::Settings& s = settings();
  // The layer is written just after the name, which process_pair writes from column 2 of row 2.
  const int c = 2 + static_cast<int>(name.size());
  ui::write_in(s.FWARN1, 2, c, " " + std::string(1, wanted) + " ");
  ui::write_in(s.FARB_N, 2, c + 3, " Schicht??");
}

// The key that closed the dialog's browse.
int g_dialog_key = 0;

// Moves the assignment table to the nearest pair at or before the current
// one that the user decided on ("J" or "N"), or to the first pair.
void back_to_last_decision(store::Area& pairs) {
  // The search starts at the current pair itself and passes over the lowercase 'j' of automatic
  // assignments. Record 1 is the title record appended first, so reaching it (or the start) lands
  // on the second record. The caller does not skip afterwards, so the pair found is processed
  // again.
  while (!pairs.bof() && pairs.recno() != 1) {
    const std::string flag = pairs.get("ZW_FLAG");
    if (flag == "J" || flag == "N") return;
    pairs.skip(-1);
  }
  pairs.go_top();
  pairs.skip(1);
}

enum class PairEnd { kNext, kAbort, kBack };

// Handles the assignment table's current pair. A found name is resolved by walk_species, either
// silently, with a protocol entry, or by asking for the layer. A missing name moves the table to
// the more similar neighbour and is skipped or asked about. Every question ends in ZW_AUSWAHL.
PairEnd process_pair(ZwState& z) {
  const frame::Settings& s = settings();
  store::Area& pairs = db().area(kAreaAssign);
  store::Area& table = db().area(kAreaTable);
  const std::string name = pairs.get("ARTNAME");
  const std::string str = pairs.get("STR");
  const char wanted = str.empty() ? ' ' : str[0];

  matching_head();
  ui::write_in(s.FARB_FELD, 2, 2, name);
  const std::string upper = cp437::upper(name);
  db().select(kAreaTable);
  if (table.seek(upper)) {
    // 6a.
    const uint32_t first = table.recno();
    std::vector<TableEntry> group;
    std::vector<uint32_t> recnos;
    // Collects the entries whose upper-cased name equals the pair's, keeping their record numbers,
    // and leaves the table just past them.
    while (!table.eof() && cp437::upper(table.get("ARTNAME")) == upper) {
      group.push_back(entry_of(table));
      recnos.push_back(table.recno());
      table.skip(1);
    }
    const bool ends = table.eof();
    (void)first;
    const WalkResult r = walk_species(group, ends, name, wanted, z.ZWZUORDSCH);
    const TableEntry& e = group[r.entry];
    switch (r.outcome) {
      case Outcome::kAssigned:
        set_pair(pairs, e.values, 'j');
        return PairEnd::kNext;
      case Outcome::kAutoAssigned:
        set_pair(pairs, e.values, 'j');
        protocol_lines(protocol_entry(Event::kAutoAssigned, wanted, name, e));
        return PairEnd::kNext;
      case Outcome::kAskLayer:
        // The table goes back to R, so the dialog's browse opens on that entry and Enter takes it.
        table.go_to(recnos[r.entry]);
        show_layer_question(name, wanted);
        break;
    }
  } else {
    // 6b. The neighbours of the missing name: the following entry (a blank
    // name past the end), then the preceding one; a tie keeps the
    // preceding entry.
    const int s2 = ZW_ARTAEHN(name, table.eof() ? std::string() : table.get("ARTNAME"));
    table.skip(-1);
    const int s1 = ZW_ARTAEHN(name, table.get("ARTNAME"));
    // For example, "Poa annua" between a preceding "Poa alpina" (5 equal positions) and a
    // following "Poa angustifolia" (6) moves forward to the following entry.
    if (s1 < s2) table.skip(1);
    // A silent skip leaves the pair's flag as the blank template record has it, so the output
    // lists the species as not chosen.
    if (z.ZWZUORDART == 2) {
      protocol_lines(protocol_entry(Event::kAutoSkipped, wanted, name));
      return PairEnd::kNext;
    }
    ui::write_in(s.FARB_N, 4, 6, lit("Rückfrage wegen unklarer Zuordnung"));
    const std::string other = text::pad(table.get("ARTNAME"), kNameWidth);
    // Up to 50 case-sensitive positions are compared. The name is drawn in the bright colour while
    // it agrees and in the warning colour from the first difference on.
    int agree = 0;
    while (agree < kNameWidth && name[static_cast<std::size_t>(agree)] == other[static_cast<std::size_t>(agree)])
      ++agree;
    const uint8_t hot = ui::parse_color(s.FHELL2).attr[0];
    const uint8_t warn = ui::parse_color(s.FWARN1).attr[0];
    for (int i = 0; i < static_cast<int>(name.size()); ++i)
      ui::write_at_attr(2, 2 + i, std::string(1, name[static_cast<std::size_t>(i)]), i < agree ? hot : warn);
    ui::write_in(s.FARB_N, 2, 2 + static_cast<int>(name.size()),
                 " " + std::string(1, wanted) + " " + agreement_hint(name, agree));
  }
  key_help();
  db().select(kAreaTable);
  // Both the layer question and the missing-name question end in the same dialog, with the
  // indicator-value table selected for its browse.
  switch (ZW_AUSWAHL()) {
    case DialogEnd::kAbort: return PairEnd::kAbort;
    case DialogEnd::kBack: return PairEnd::kBack;
    case DialogEnd::kDone: break;
  }
  return PairEnd::kNext;
}

// The closing menu of a run; always true (">> Weiter" and Esc).
bool closing_menu() {
  const frame::Settings& s = settings();
  store::Area& pairs = db().area(kAreaAssign);
  for (;;) {
    ui::set_color(s.FARB_N);
    ui::clear_screen();
    ui::BUTTON3(10, 20, 18, 65, 1);
    ui::LightBar menu;
    menu.prompt(12, 22, "Protokolldatei speichern: PROTOKOL.TXT")
        .prompt(13, 22, lit("Temporäre ZW-Datei speichern: ZW_TEMP.O5Z"))
        .prompt(14, 22, "Zugeordnete Zeigerwerte ansehen")
        .prompt(16, 22, ">> Weiter                      ");
    int choice = 4;
    switch (menu.run(choice)) {
      case 1:
        break;
      case 2:
        store::copy_to_table(pairs, kSavedAssignment);
        break;
      case 3: {
        ui::set_color(s.FARB_N);
        ui::clear_screen();
        ui::write_at(0, 0, lit("Zugeordnetet Zeigerwerte in Übersicht:"));
        ui::box(1, 0, 22, 79);
        ui::write_at(24, 40, "Weiter mit ESC");
        db().select(kAreaAssign);
        pairs.go_top();
        frame::AreaRows rows(pairs);
        ui::BrowseOptions o;
        o.headings = std::vector<std::string>{};
        ui::browse(rows, 2, 1, 21, 78, o);
        break;
      }
      default:
        return true;
    }
  }
}

}  // namespace

bool ZWZUORDNEN() {
  frame::RoutineScope routine("ZWZUORDNEN", __LINE__);
  ZwState& z = zw_state();
  const frame::Settings& s = settings();
  store::WorkAreas& w = db();

  // 1.
  ui::set_color(s.FARB_N);
  ui::clear_screen();
  ui::write_at(0, 0, lit("Zeigerwerte für aktuelle Datei werden zusammengestellt,"));
  ui::write_at(1, 0, "bitte um etwas Geduld ...");
  ui::BUTTON3(4, 13, 6, 32, 0);
  detail::draw_run_gauge(1);

  // 2.
  if (z.ZWDATEI.empty() || !platform::file_exists(z.ZWDATEI)) {
    ui::clear_screen();
    ui::write_in(s.FWARN1, 20, 2, "  " + z.ZWDATEI + " nicht gefunden!!  ");
    ui::keyboard().wait();
    return false;
  }

  // 3.
  routine.at(__LINE__);
  const std::string ixz = index_name(z.ZWDATEI);
  // The caller's shared-open mode is saved and restored afterwards. An existing index file is
  // opened with the table shared; otherwise the table is opened not shared while a new index is
  // built into a temporary file.
  const bool was_shared = w.shared_open();
  w.select(kAreaTable);
  bool opened;
  if (platform::file_exists(ixz)) {
    w.set_shared_open(true);
    opened = w.use(z.ZWDATEI);
    if (opened) w.open_indexes({ixz});
  } else {
    w.set_shared_open(false);
    opened = w.use(z.ZWDATEI);
    if (opened) {
      ui::write_at(2, 0, "Indizierung von " + std::to_string(w.current().record_count()) +
                             lit(" Datensätzen, bitte um Geduld ..."));
      w.create_index(kTableKey, frame::O5TEMPF());
    }
  }
  w.set_shared_open(was_shared);
  if (!opened) {
    // Another program holds the table exclusively.
    ui::clear_screen();
    ui::write_in(s.FWARN1, 20, 2, "  " + z.ZWDATEI + " in Verwendung!!  ");
    ui::keyboard().wait();
    return false;
  }
  store::Area& table = w.area(kAreaTable);
  table.go_top();
  // The title is the ARTNAME of the first record in the table's current order.
  z.ZWDTITEL = table.get("ARTNAME");
  detail::draw_run_gauge(7);

  // 4. "Datei:" names the file set as the list output does.
  routine.at(__LINE__);
  if (!protocol().open(kProtocolName)) {
    throw frame::ExpressionFailure("file create error", "CREATE", {kProtocolName});
  }
  protocol().line("Zuordnungsprotokoll   " + frame::date_text() + " " + frame::time_text());
  protocol().line("Datei: " + s.AUFNLI + " " +
                  text::trim_right(w.area(fileset::kAreaOptions).get(fld::DATEITITEL)));
  protocol().line("Zeigerwerte: " + z.ZWDATEI + " " + text::pad(z.ZWDTITEL, kNameWidth));
  protocol().line("");
  protocol().flush();
  detail::draw_run_gauge(8);

  // 5.
  routine.at(__LINE__);
  // The pairs go into a copy of the template under a temporary name, never into the template
  // itself.
  const std::string assign = frame::O5TEMPF();
  platform::copy_file(frame::program_dir() + kAssignTemplate, assign);
  w.select(kAreaAssign);
  w.use(assign);
  w.create_index(kAssignKey, frame::O5TEMPF());
  store::Area& pairs = w.area(kAreaAssign);
  // The title record is appended first, as record 1. Its name starts with a blank, so step 6 and
  // back_to_last_decision skip the first record.
  pairs.append_blank();
  pairs.replace("ARTNAME", lit(" Temporäre ZW-Datei ") + frame::date_text() + " " + frame::time_text());
  detail::draw_run_gauge(9);

  store::Area& releves = w.area(fileset::kAreaReleve);
  store::Area& data = w.area(fileset::kAreaData);
  // Offsets are resolved once, so the loop reads the data lines' raw record bytes.
  const int f_sel = releves.field_index(fld::SELEKTIERT);
  const int f_code = releves.field_index(fld::ORIG_AUFNR);
  const store::Field& d_code = data.field(data.field_index(fld::AUFNCODE));
  const store::Field& d_name = data.field(data.field_index(fld::ARTNAME));
  const store::Field& d_str = data.field(data.field_index(fld::STR));
  const std::string blank_pair = pairs.table().blank_record();
  const std::size_t p_name = static_cast<std::size_t>(pairs.field(pairs.field_index("ARTNAME")).offset);
  const std::size_t p_str = static_cast<std::size_t>(pairs.field(pairs.field_index("STR")).offset);
  const std::size_t name_w = static_cast<std::size_t>(d_name.width);
  std::unordered_set<std::string> seen;
  std::string key, rec;
  const uint32_t releve_count = releves.record_count();
  w.select(fileset::kAreaData);
  for (uint32_t r = 1; r <= releve_count; ++r) {
    releves.go_to(r);
    // Only relevés that are not deleted and have a blank SELEKTIERT are taken, in record-number
    // order.
    if (releves.deleted() || !text::trim(releves.get(f_sel)).empty()) continue;
    const std::string code = cp437::upper(releves.get(f_code));
    if (!data.seek(code)) continue;
    for (; !data.eof(); data.skip(1)) {
      const char* line = data.record().data();
      // The data lines of one relevé follow one another in the index order, and the first line
      // with another code (compared case-insensitively) ends them.
      if (!detail::equals_upper(line + d_code.offset, static_cast<std::size_t>(d_code.width), code)) break;
      // The key as the assignment table's ordering has it: the upper-cased
      // name and layer.
      detail::upper_into(key, line + d_name.offset, name_w);
      key += cp437::upper(line[d_str.offset]);
      // Duplicates are removed by the upper-cased name and layer across all relevés. The first
      // spelling met is stored as it stands.
      if (seen.find(key) != seen.end()) continue;
      seen.insert(key);
      rec = blank_pair;
      rec.replace(p_name, name_w, line + d_name.offset, name_w);
      rec[p_str] = line[d_str.offset];
      pairs.append(rec);
    }
  }
  detail::draw_run_gauge(13);

  // 6.
  routine.at(__LINE__);
  ui::set_color(s.FARB_N);
  ui::clear_screen();
  pairs.go_top();
  // Skips the title record.
  pairs.skip(1);
  while (!pairs.eof()) {
    switch (process_pair(z)) {
      case PairEnd::kAbort:
        // ZW_AUSWAHL has already closed the protocol, and no closing menu follows.
        return false;
      case PairEnd::kBack:
        // No skip follows here, so the pair that was found is matched again.
        back_to_last_decision(pairs);
        break;
      case PairEnd::kNext:
        pairs.skip(1);
        break;
    }
    ui::set_color(s.FARB_N);
    // Clears everything below the heading for the next pair.
    ui::clear_region(4, 0, 24, 79);
  }

  // 10.
  protocol_end("Protokoll Ende");
  w.select(kAreaAssign);
  return closing_menu();
}

DialogEnd ZW_AUSWAHL() {
  frame::RoutineScope routine("ZW_AUSWAHL", __LINE__);
  const frame::Settings& s = settings();
  store::WorkAreas& w = db();
  store::Area& table = w.area(kAreaTable);
  store::Area& pairs = w.area(kAreaAssign);
  ui::set_color(s.FARB_N);
  ui::BUTTON3(5, 0, 17, 79, 0);
  ui::write_in(s.FTITEL, 4, 47, lit("Schicht─L───T───K───F────R───N"));
  ui::write_at(18, 60, "Schichtcodes:");
  ui::write_at(19, 60, "A,B,C: Baum 1,2");
  ui::write_at(20, 60, "D,E: Strauch 1,2");
  ui::write_at(21, 60, "F: Krautschicht");
  ui::write_at(22, 60, "G: Moosschicht");

  w.select(kAreaTable);
  frame::AreaRows rows(table);
  ui::BrowseOptions o;
  o.columns = {"ARTNAME", "STR", "ZW_L", "ZW_T", "ZW_K", "ZW_F", "ZW_R", "ZW_N"};
  o.headings = std::vector<std::string>{};
  o.callback = ZWZUORDFUN;
  o.start_row = 2;
  g_dialog_key = 0;
  // When the browse ends, the table's current record is the entry the user chose, and g_dialog_key
  // holds the key that ended it.
  ui::browse(rows, 6, 2, 16, 78, o);

  const std::string name = pairs.get("ARTNAME");
  const std::string str = pairs.get("STR");
  const char layer = str.empty() ? ' ' : str[0];
  const TableEntry chosen = entry_of(table);
  switch (g_dialog_key) {
    case ui::key::kEsc:
      protocol_end("Zuordnung abgebrochen");
      return DialogEnd::kAbort;
    case ui::key::kEnter:
      set_pair(pairs, chosen.values, 'J');
      protocol_lines(protocol_entry(Event::kManualAssigned, layer, name, chosen));
      return DialogEnd::kDone;
    case 'V': case 'v':
      return DialogEnd::kBack;
    case 'D': case 'd': {
      // The chosen entry's values fill the pair first while its flag is kept. The form then edits
      // the six fields of the pair in place.
      set_pair(pairs, chosen.values, pairs.get("ZW_FLAG")[0]);
      ui::Form form;
      for (int i = 0; i < kIndicators; ++i) {
        const std::string field = std::string("ZW_") + kLetters[i];
        ui::write_at(i, 30, std::string(1, kLetters[i]) + ":");
        form.add_after(ui::FieldBinding([&pairs, field] { return pairs.get(field); },
                                        [&pairs, field](const std::string& v) { pairs.replace(field, v); }));
      }
      const int k = form.read();
      if (k == ui::key::kEnter) {
        pairs.replace("ZW_FLAG", "J");
        // The protocol's value line shows the highlighted entry's values, not the edited ones.
        protocol_lines(protocol_entry(Event::kManualDefined, layer, name, chosen));
      } else {
        pairs.replace("ZW_FLAG", "N");
        protocol_lines(protocol_entry(Event::kManualSkipped, layer, name));
      }
      return DialogEnd::kDone;
    }
    // Also taken when g_dialog_key is still 0.
    default:  // Space, "Ü", "ü"
      pairs.replace("ZW_FLAG", "N");
      protocol_lines(protocol_entry(Event::kManualSkipped, layer, name));
      return DialogEnd::kDone;
  }
}

int ZWZUORDFUN(int mode, int) {
  // Only key events are handled. The keys that end the dialog are stored for ZW_AUSWAHL, which
  // maps every key it does not name to a skip.
  if (mode != ui::kBrowseKey) return ui::kBrowseContinue;
  const int k = ui::keyboard().last_key();
  switch (k) {
    case ui::key::kEnter: case ui::key::kEsc: case ' ':
    case 'D': case 'd': case 'V': case 'v': case 0x9A: case 0x81:
      g_dialog_key = k;
      return ui::kBrowseEnd;
    case 'G': case 'g': {
      const frame::Settings& s = settings();
      std::string genus(30, ' ');
      {
        // The keeper restores the screen under the panel when its scope ends, and the cursor's
        // earlier state is restored before that.
        ui::ScreenKeeper keep;
        ui::panel(s.FARB_AUFKA, 13, 5, 15, 75);
        ui::write_at(14, 7, "Gehe zu Gattung: ");
        const bool cursor = ui::cursor_is_on();
        ui::cursor_on(true);
        ui::Form form;
        form.add_after(genus);
        form.read();
        ui::cursor_on(cursor);
      }
      store::Area& table = db().area(kAreaTable);
      // The 30-character genus is upper-cased and looked up in the table's order. A lookup that
      // leaves the table at its end moves it to the last entry, so the browse keeps a current
      // record.
      table.seek(cp437::upper(text::pad(genus, 30)));
      if (table.eof()) table.go_bottom();
      return ui::kBrowseRepaint;
    }
    default:
      return ui::kBrowseContinue;
  }
}

}  // namespace orvex::indicator
