#include "fileset/fileset.h"

#include <string_view>
#include <unordered_map>
#include <vector>

#include "fileset/chooser.h"
#include "fileset/tables.h"
#include "frame/error_screens.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/text.h"
#include "platform/dos_path.h"
#include "platform/dos_services.h"
#include "platform/file_ops.h"
#include "store/errors.h"
#include "store/field.h"
#include "store/transaction.h"
#include "store/work_areas.h"
#include "ui/console.h"
#include "ui/dialogs.h"
#include "ui/form_input.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/screen_services.h"

namespace orvex::fileset {

namespace {

using text::trim;

using cp437::lit;
using frame::db;
using frame::settings;

constexpr int kGaugeCells = 33;
// DOS error code of a file that another program holds open.
constexpr int kDosSharingViolation = 32;
// How long an opening waits for another program that has the shared species
// list to itself for a moment (rebuilding its index files).
constexpr int kWaitForHolderMs = 30000;
// The third line of the file-format message: whom to ask.
constexpr const char* kFormatContactLine = "Bitte die ORVEX-Programmbetreuung fragen.";

std::string after_last_backslash(const std::string& path) {
  const size_t p = path.find_last_of("\\:");
  return p == std::string::npos ? path : path.substr(p + 1);
}

// Index builds run with drive C: current and the previous drive made current
// again afterwards, also when the build fails.
class DriveCScope {
 public:
  DriveCScope() : previous_(platform::DRIVENAME()) { platform::CHDRIVE("C"); }
  ~DriveCScope() { platform::CHDRIVE(previous_); }
  DriveCScope(const DriveCScope&) = delete;
  DriveCScope& operator=(const DriveCScope&) = delete;

 private:
  std::string previous_;
};

void build_index(const char* key, const std::string& dos_name) {
  DriveCScope drive;
  db().create_index(key, dos_name);
}

bool has_field(const store::Area& area, std::string_view name, char type) {
  for (const auto& f : area.layout().fields) {
    if (f.name == name) return f.type == type;
  }
  return false;
}

// The options table held by another program (the chooser lists it as in
// use, but the name can still be chosen): the species-list box's shape, and
// the opening gives up like it does for a missing list.
void options_in_use_box(const std::string& path) {
  const frame::Settings& s = settings();
  ui::set_color(s.FWARN1);
  ui::FLAECHE(10, 10, 18, 70);
  ui::set_color(s.FWARN2);
  ui::write_at(12, 12, "Datei \"" + trim(path) + "\"");
  ui::set_color(s.FWARN1);
  ui::write_at(13, 12, lit("wird von einem anderen Programm benutzt"));
  ui::OK(14, 30);
  ui::set_color(s.FARB_N);
}

}  // namespace

// Step 4 of the opening: the species list named by the options table, then
// the same name in the program directory, then the file name at the network
// location with shared opening.  The path that worked goes into the settings
// record.  1 on success, otherwise the last dbuse result.
int open_species_list(const std::string& stored) {
  frame::Settings& s = settings();
  store::WorkAreas& w = db();
  w.select(kAreaSpecies);
  std::string path = trim(stored);
  int r = path.empty() ? -1 : w.dbuse(path);
  if (r != 1 && !path.empty()) {
    const std::string in_program_dir = frame::program_dir() + path;
    r = w.dbuse(in_program_dir);
    if (r == 1) path = in_program_dir;
  }
  if (r != 1) {
    path = frame::net_dir() + after_last_backslash(trim(stored));
    const bool was_shared = w.shared_open();
    w.set_shared_open(true);
    try {
      r = w.dbuse(path);
    } catch (...) {
      w.set_shared_open(was_shared);
      throw;
    }
    w.set_shared_open(was_shared);
  }
  s.EXTARTLIST = path;
  return r;
}

namespace {

// The in-use mark sits in the first character of record 1's name.
bool mark_left_set(store::Area& list) {
  if (list.record_count() < 1) return false;
  list.go_to(1);
  const std::string name = list.get(fld::ARTNAME);
  return !name.empty() && name[0] != ' ';
}

// Attaches the index files and checks them against the list; false (and
// nothing attached) when one is damaged or does not match the list.
bool indexes_fit(store::Area& list, const std::vector<std::string>& host_paths) {
  list.close_indexes();
  try {
    list.open_indexes(host_paths);
    list.verify_indexes();
    return true;
  } catch (const store::IndexCorrupted&) {
    list.close_indexes();
    return false;
  }
}

void set_in_use_mark(store::Area& list) {
  if (list.record_count() < 1) return;
  list.go_to(1);
  if (!list.lock_file()) return;  // another run holds it: no mark, go on
  std::string name = list.get(fld::ARTNAME);
  if (!name.empty() && name[0] != kInUseMark) {
    name[0] = kInUseMark;
    list.replace(fld::ARTNAME, name);
  }
  list.unlock();
}

[[noreturn]] void format_failure() {
  const frame::Settings& s = settings();
  ui::set_color(s.FWARN1);
  ui::FLAECHE(14, 10, 18, 70);
  ui::write_at(15, 12, "Dateiformat ist mit vorliegender");
  ui::write_at(16, 12, "Programmversion nicht kompatibel!");
  ui::set_color(s.FWARN2);
  // Short enough to end before the OK button at column 55.
  ui::write_at(17, 12, kFormatContactLine);
  ui::set_color(s.FWARN1);
  ui::OK(15, 55);
  ui::set_color(s.FARB_N);
  frame::O5QUIT(2);
}

void header_format_warning() {
  const frame::Settings& s = settings();
  ui::set_color(s.FWARN1);
  ui::FLAECHE(14, 10, 18, 70);
  ui::write_at(15, 12, "Kopfdatenformat dieser Datei ist mit");
  ui::write_at(16, 12, "vorliegender Programmversion");
  ui::write_at(17, 12, "nicht kompatibel!");
  ui::OK(15, 55);
  ui::set_color(s.FARB_N);
  ui::clear_region(14, 10, 19, 72);
}

// Opens a table of the set in its area.  Another program holding one of the
// set's own tables is not something the opening can work around; the engine
// reports it like a missing table would be.
void open_in_area(int area, const std::string& dos_name) {
  db().select(area);
  if (!db().use(dos_name)) {
    throw store::OpenError("USE", dos_name, kDosSharingViolation);
  }
}

}  // namespace

// ------------------------------------------------------------ dialogue

bool DATEIOEFFN() {
  frame::RoutineScope routine("DATEIOEFFN", __LINE__);
  const std::string chosen = DATMAN();
  if (chosen.empty()) return false;

  std::string path;
  if (chosen != kNewFileSet && platform::file_exists(chosen)) {
    path = DATEILADEN(chosen);
  } else {
    const std::string base = NEUDAT();
    if (!base.empty()) path = DATEILADEN(base + "." + kExtOptions);
  }
  if (path.empty()) return false;
  frame::Settings& s = settings();
  s.AUFNLIDB = path;
  const size_t slash = path.rfind('\\');
  s.AUFNLI = slash == std::string::npos ? path : path.substr(slash + 1);
  return true;
}

bool NEUDATVALI(int row, int /*col*/, const std::string& name) {
  static const std::string kMessage = lit(" Ungültiger Dateiname! ");
  const std::string t = trim(name);
  // An empty name passes: leaving the form with it means "no new set".
  const bool ok = t.empty() || (platform::valid_dos_file_name(t) && t.find('.') == std::string::npos);
  if (ok) {
    ui::clear_region(row, 27, row, 27 + static_cast<int>(kMessage.size()) - 1);
    return true;
  }
  const std::string previous = ui::set_color(settings().FWARN1);
  ui::write_at(row, 27, kMessage);
  ui::set_color(previous);
  return false;
}

std::string NEUDAT() {
  frame::RoutineScope routine("NEUDAT", __LINE__);
  const frame::Settings& s = settings();
  ui::set_color(s.FARB_N);
  ui::clear_screen();
  ui::BUTTON3(2, 2, 16, 77, 0);
  ui::RETESC24();
  ui::set_color(s.FARB_N);

  ui::write_at(4, 5, "Pfad     :  " + platform::DRIVENAME() + ":" + platform::DIRNAME());
  std::string name(8, ' ');
  std::string title(50, ' ');
  ui::write_at(5, 5, "Dateiname: ");
  ui::write_at(6, 5, "(Der Dateiname besteht aus max. 8 Zeichen, wobei nur");
  ui::write_at(7, 5, lit(" Buchstaben A-Z und Ziffern 0-9 verwendet werden dürfen,"));
  ui::write_at(8, 5, " KEINE Leerzeichen, Punkt, Komma, Umlaute oder sonstige Sonderzeichen)");
  ui::write_at(11, 5, "Dateititel ");
  ui::write_at(12, 5, "(Hier kann eine beliebige Bezeichnung oder Kurzbeschreibung");
  ui::write_at(13, 5, "(der Datei eingetragen werden)");

  ui::Form form;
  form.add(5, 16, name, "!!!!!!!!", [&name] { return NEUDATVALI(5, 16, name); });
  form.add(11, 16, title);
  form.read();
  const std::string base = trim(name);
  if (ui::keyboard().last_key() == ui::key::kEsc || base.empty()) return {};

  routine.at(__LINE__);
  for (const char letter : std::string_view(kTableLetters)) {
    const std::string target = base + ".O5" + letter;
    if (platform::file_exists(target)) {
      // An existing table is never replaced: it may be the only copy of
      // somebody's data.
      const std::string previous = ui::set_color(s.FWARN1);
      ui::con_newline();
      ui::con_write(" " + target + " existiert bereits!! ");
      ui::con_wait();
      ui::set_color(previous);
    } else {
      platform::copy_file(frame::program_dir() + "o5" + letter + ".O5Y", target);
    }
  }

  open_in_area(kAreaOptions, base + "." + kExtOptions);
  store::Area& options = db().area(kAreaOptions);
  options.go_top();
  if (options.eof()) options.append_blank();
  options.replace(fld::DATEITITEL, title);
  options.commit();
  return base;
}

// ------------------------------------------------------------ opening

bool fileset_open() {
  store::WorkAreas& w = db();
  return w.area(kAreaInternal).used() && w.area(kAreaReleve).used() && w.area(kAreaData).used();
}

namespace {

// A journal found beside the tables that was not written for them: it was
// renamed and nothing was rolled back.  The user is told where it lies.
void show_journal_notes() {
  for (const store::JournalNote& note : store::take_journal_notes()) {
    const frame::Settings& c = settings();
    ui::ScreenKeeper keep;
    ui::set_color(c.FWARN1);
    ui::FLAECHE(9, 8, 17, 72);
    ui::set_color(c.FWARN2);
    ui::write_at(10, 10, lit("Ein Änderungsprotokoll passt nicht zu den Dateien"));
    ui::write_at(11, 10, lit("und wurde nicht angewendet (") + note.reason.substr(0, 24) + ").");
    ui::write_at(12, 10, "Es liegt jetzt unter:");
    const std::string name = cp437::from_utf8(platform::dos_name_of(note.set_aside_as));
    ui::write_at(13, 10, name.size() > 60 ? name.substr(name.size() - 60) : name);
    ui::set_color(c.FWARN1);
    ui::OK(15, 36);
    ui::set_color(c.FARB_N);
  }
}

}  // namespace

std::string DATEILADEN(const std::string& path) {
  frame::RoutineScope routine("DATEILADEN", __LINE__);
  frame::Settings& s = settings();
  store::WorkAreas& w = db();

  ui::set_color(s.FARB_N);
  ui::clear_screen();
  ui::BUTTON3(0, 1, 3, 78, 1);
  ui::set_color(s.FTITEL);
  ui::write_at(1, 3, "Dateiname : ");
  ui::write_at(2, 3, "Dateititel: ");
  // The name and the title themselves in the screen's colour, as on the
  // relevé list.
  ui::set_color(s.FARB_N);
  ui::write_at(1, 15, path);
  ui::write_at(9, 20, lit("Datei öffnen, bitte um etwas Geduld..."));
  ui::BUTTON3(10, 18, 12, 55, 0);

  // 1. Release the set that is open: the mark first, while the list is
  // still open, then everything else.
  if (w.area(kAreaSpecies).used() || fileset_open()) {
    frame::CLOSEO5X();
    ui::text_file_close();
    w.close_all();
  }
  // A transaction cut off last time is undone by the store as its tables
  // open; a journal that did not belong to them is reported at the end.
  store::take_journal_notes();

  // 2.
  std::string gauge;
  ui::INITGAUGE(kGaugeCells);

  // 3. Options.  Writing ZUSATZ1 back unchanged gives the table a fresh file
  // date: the chooser lists the most recently opened sets first.
  routine.at(__LINE__);
  w.select(kAreaOptions);
  if (!w.use(path)) {
    options_in_use_box(path);
    return {};
  }
  store::Area& options = w.area(kAreaOptions);
  options.go_top();
  options.replace(fld::ZUSATZ1, options.get(fld::ZUSATZ1));
  options.commit();
  const std::string stored_list = options.get(fld::EXTARTLIST);
  s.EXTARTLIST = trim(stored_list);
  ui::write_in(s.FARB_N, 2, 15, trim(options.get(fld::DATEITITEL)));
  ui::NEXTGAUGE(gauge);

  // 4. Shared species list.
  routine.at(__LINE__);
  const int r = open_species_list(stored_list);
  if (r != 1) {
    const frame::Settings& c = settings();
    ui::set_color(c.FWARN1);
    ui::FLAECHE(10, 10, 18, 70);
    ui::set_color(c.FWARN2);
    ui::write_at(12, 12, "Artenliste \"" + trim(stored_list) + "\"");
    if (r == -1) ui::write_at(13, 12, lit("existiert nicht oder Zugriff ist nicht möglich"));
    ui::set_color(c.FWARN1);
    ui::OK(14, 30);
    ui::set_color(c.FARB_N);
    return {};
  }

  // 5. Its indexes.  Their paths are resolved here, with the drive of the
  // opening current: the builds run with C: current, and a relative name
  // would otherwise land in C:'s directory instead of beside the list.
  ui::NEXTGAUGE(gauge);
  routine.at(__LINE__);
  store::Area& list = w.area(kAreaSpecies);
  w.select(kAreaSpecies);
  std::vector<std::string> indexes = {platform::resolve_for_create(name_index_path(s.EXTARTLIST)),
                                      platform::resolve_for_create(code_index_path(s.EXTARTLIST))};
  // Every run that uses the list holds it; only a run that has it alone
  // may rebuild the list's index files.
  const bool alone = list.hold(store::DbfTable::Hold::kAlone);
  bool rebuild = true;
  if (alone) {
    // A mark left set means the last run did not close the list; an index
    // file that is missing, damaged or does not match the list (another
    // program changed it) is built anew the same way.
    rebuild = !platform::file_exists(indexes[0]) || !platform::file_exists(indexes[1]) ||
              mark_left_set(list);
    if (!rebuild) rebuild = !indexes_fit(list, indexes);
  } else {
    // Another program works with the list and its index files: they are
    // neither rebuilt under it nor written by this run, which keeps its
    // own orderings of the list in temporary files.
    list.hold(store::DbfTable::Hold::kShared, kWaitForHolderMs);
    indexes = {frame::O5TEMPF(), frame::O5TEMPF()};
  }
  if (rebuild) {
    ui::write_at(13, 20, lit("Index für Artenliste"));
    ui::write_at(14, 20, "mit " + std::to_string(list.record_count()) + " Arten wird erstellt");
    w.select(kAreaSpecies);
    build_index(kKeySpeciesByName, indexes[0]);
    ui::NEXTGAUGE(gauge);
    build_index(kKeySpeciesByCode, indexes[1]);
    ui::clear_region(13, 20, 14, 79);
  }

  // 6. Both orders attached, then the mark; from now on the list is held
  // shared, so other programs see that it is in use.
  w.select(kAreaSpecies);
  if (list.index_count() != 2) {
    list.close_indexes();
    w.open_indexes(indexes);
  }
  list.set_order(1);
  list.go_top();
  set_in_use_mark(list);
  list.hold(store::DbfTable::Hold::kShared);
  ui::NEXTGAUGE(gauge);

  // 7. Relevé data and its ordering.
  routine.at(__LINE__);
  const std::string base = base_path(path);
  open_in_area(kAreaData, base + kExtData);
  ui::write_at(13, 20, lit("Index für Aufnahmenliste wird erstellt..."));
  build_index(kKeyReleveData, frame::O5TEMPF());
  ui::clear_region(13, 20, 13, 79);
  ui::NEXTGAUGE(gauge);

  // 8. Relevé table: its numeric TEMPORD tells this format from older ones.
  routine.at(__LINE__);
  open_in_area(kAreaReleve, base + kExtReleve);
  if (!has_field(w.area(kAreaReleve), fld::TEMPORD, 'N')) format_failure();

  // 9. Header definitions.
  ui::NEXTGAUGE(gauge);
  routine.at(__LINE__);
  open_in_area(kAreaHeaderDef, base + kExtHeaderDef);
  if (!has_field(w.area(kAreaHeaderDef), fld::KEDEINGABE, 'C')) header_format_warning();

  // 10. Internal species list.
  ui::NEXTGAUGE(gauge);
  routine.at(__LINE__);
  open_in_area(kAreaInternal, base + kExtInternal);
  ui::write_at(13, 20, "Interne Artenliste wird aktualisiert...");
  build_index(kKeyInternal, frame::O5TEMPF());
  ui::NEXTGAUGE(gauge);

  // 11.
  routine.at(__LINE__);
  MAKEO5A(false);
  ui::NEXTGAUGE(gauge);

  // 12.
  LADENO5W();
  ui::NEXTGAUGE(gauge);
  show_journal_notes();
  return path;
}

// ------------------------------------------------------------ internal list

void MAKEO5A(bool quiet) {
  frame::RoutineScope routine("MAKEO5A", __LINE__);
  store::WorkAreas& w = db();
  store::Area& internal = w.area(kAreaInternal);
  store::Area& data = w.area(kAreaData);
  const int stet = internal.field_index(fld::STET);
  const int artname = internal.field_index(fld::ARTNAME);
  const store::Field& stet_f = internal.field(stet);
  const store::Field& code_f = data.field(data.field_index(fld::AUFNCODE));
  const store::Field& data_name_f = data.field(data.field_index(fld::ARTNAME));
  const std::size_t name_width = static_cast<std::size_t>(data_name_f.width);

  // The counting runs in memory and every record is written once at the
  // end: a data table of millions of lines would otherwise cost one write
  // per line.  The result is the same as counting record by record: a name
  // is looked up by its whole upper-cased text, the first record in name
  // order wins among names that differ only in case, and names the list
  // lacks are appended in the order they are first met, with their count.
  struct Entry {
    uint32_t recno = 0;    // 0: a name to append
    std::string name;      // as first met (appended names)
    uint32_t count = 0;
  };
  std::vector<Entry> entries;
  std::unordered_map<std::string, std::size_t> by_upper;  // upper-cased name -> entry
  auto as_key = [name_width](std::string_view name) {
    std::string k = cp437::upper(name.substr(0, name_width));
    k.resize(name_width, ' ');
    return k;
  };

  // 1. Visible records of the list, in name order.
  w.select(kAreaInternal);
  for (internal.go_top(); !internal.eof(); internal.skip()) {
    entries.push_back({internal.recno(), {}, 0});
    by_upper.emplace(as_key(internal.get(artname)), entries.size() - 1);
  }

  // 2. Relevé data in record-number order, free lines skipped.  Raw names
  // seen before skip the upper-casing.
  std::unordered_map<std::string, std::size_t> by_raw;
  const bool hide_deleted = w.deleted_hidden();
  std::string shown;
  data.table().scan(1, [&](uint32_t, const char* rec) {
    if (hide_deleted && rec[0] == '*') return true;
    const std::string_view code(rec + code_f.offset, static_cast<std::size_t>(code_f.width));
    if (code == kFreeLineCode) return true;
    if (!quiet && code != shown) {
      shown.assign(code);
      ui::write_at(13, 60, shown);
    }
    std::string raw(rec + data_name_f.offset, name_width);
    auto r = by_raw.find(raw);
    std::size_t e;
    if (r != by_raw.end()) {
      e = r->second;
    } else {
      const std::string k = as_key(raw);
      auto u = by_upper.find(k);
      if (u != by_upper.end()) {
        e = u->second;
      } else {
        entries.push_back({0, raw, 0});
        e = entries.size() - 1;
        by_upper.emplace(k, e);
      }
      by_raw.emplace(std::move(raw), e);
    }
    ++entries[e].count;
    return true;
  });

  // 1.-3. Each existing record once: its count, and the deletion mark when
  // it is unused; then the new names.
  w.select(kAreaInternal);
  for (const Entry& e : entries) {
    if (e.recno == 0) continue;
    internal.go_to(e.recno);
    std::string rec = internal.record();
    const std::string text =
        store::format_number(static_cast<double>(e.count), stet_f.width, stet_f.decimals)
            .value_or(std::string(static_cast<std::size_t>(stet_f.width), '*'));
    rec.replace(static_cast<std::size_t>(stet_f.offset), static_cast<std::size_t>(stet_f.width),
                text);
    if (e.count < 1) rec[0] = '*';
    if (rec != internal.record()) internal.replace_record(rec);
  }
  for (const Entry& e : entries) {
    if (e.recno != 0) continue;
    internal.append_blank();
    internal.replace(artname, e.name);
    internal.replace(stet, static_cast<double>(e.count));
  }
  internal.table().flush();

  // 4.
  w.select(kAreaData);
  data.set_order(data.order() > 0 ? data.order() : 1);
}

// ------------------------------------------------------------ work table

void LADENO5W() {
  frame::RoutineScope routine("LADENO5W", __LINE__);
  db().select(kAreaWork);
  frame::O5DCREATE(frame::O5TEMPF(), kWorkTableDefinition);
  build_index(kKeyWork, frame::O5TEMPF());
}

}  // namespace orvex::fileset
