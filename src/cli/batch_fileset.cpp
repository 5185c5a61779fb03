/*
 * Opens a file set for a batch run the way the interactive opening does. It checks the given .O5O
 * path, opens the options table, the shared species list that table names and four further tables
 * in their work areas, and checks that each table has the fields later code reads. It then fills
 * the settings record with the set's names and makes the set's directory current. Open failures
 * become Failure with an exit code, and tables in use give kExitInUse. The constructor closes
 * every area if opening fails; the destructor closes them and restores the saved drive and
 * directory.
 */
#include "cli/batch_fileset.h"

#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <system_error>

#include "cli/cli_failure.h"
#include "fileset/fileset.h"
#include "fileset/tables.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/drives.h"
#include "platform/text.h"
#include "store/errors.h"
#include "store/transaction.h"
#include "store/work_areas.h"

namespace orvex::cli {

namespace {

namespace fs = std::filesystem;
namespace fld = fileset::fld;

std::string utf8(const std::string& cp437_text) { return cp437::to_utf8(cp437_text); }

// Only the first field of that name is checked; when a type is given, that field's type must match
// as well.
bool has_field(const store::Area& area, std::string_view name, char type = 0) {
  for (const store::Field& f : area.layout().fields)
    if (f.name == name) return type == 0 || f.type == type;
  return false;
}

// Opens one table of the set exclusively in its area, as the opening does.
void open_table(int area, const std::string& dos_name, std::initializer_list<const char*> fields) {
  store::WorkAreas& w = frame::db();
  w.select(area);
  bool opened = false;
  try {
    // use returns false when another program holds the table; an open error carries a DOS error
    // code.
    opened = w.use(dos_name);
  } catch (const store::OpenError& e) {
    const int code = e.dos_code();
    // DOS codes 2 and 3 mean file and path not found, and 13 means invalid data.
    if (code == 2 || code == 3)
      throw Failure{kExitFailed, "Tabelle " + utf8(dos_name) + " der Aufnahmendatei fehlt"};
    if (code == 13)
      throw Failure{kExitFailed, "Tabelle " + utf8(dos_name) + " ist beschädigt (kein lesbarer dBase-III-Kopf)"};
    throw Failure{kExitFailed, "Tabelle " + utf8(dos_name) + " kann nicht geöffnet werden (DOS-Fehler " +
                                   std::to_string(code) + ")"};
  }
  if (!opened)
    throw Failure{kExitInUse, "Tabelle " + utf8(dos_name) + " wird von einem anderen Programm benutzt; nichts geschrieben"};
  // Every listed field must exist, so a foreign dBase table is refused before anything reads it.
  for (const char* f : fields)
    if (!has_field(w.area(area), f))
      throw Failure{kExitFailed, utf8(dos_name) + " ist keine Tabelle einer ORVEX-Aufnahmendatei (Feld " +
                                     std::string(f) + " fehlt)"};
}

// The current drive and directory, put back when the run ends.
struct CurrentDir {
  char drive = 0;
  std::string dir;
};
// Shared by open and the destructor; a drive of 0 means nothing has been saved.
CurrentDir g_saved_dir;

}  // namespace

BatchFileSet::BatchFileSet(const std::string& host_path, std::ostream& err) {
  try {
    open(host_path, err);
  } catch (...) {
    frame::db().close_all();
    throw;
  }
}

void BatchFileSet::open(const std::string& host_path, std::ostream& err) {
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(host_path), ec).lexically_normal();
  if (ec || !fs::exists(p, ec)) throw Failure{kExitFailed, "Aufnahmendatei " + host_path + " nicht gefunden"};
  if (fs::is_directory(p, ec)) throw Failure{kExitFailed, host_path + " ist ein Verzeichnis, keine .O5O-Datei"};
  // The extension test ignores case, so x.o5o passes as well as X.O5O.
  if (!cp437::iequals(p.extension().string(), ".O5O"))
    throw Failure{kExitUsage, host_path + ": erwartet wird die Optionstabelle (.O5O) einer Aufnahmendatei"};

  frame::Settings& s = frame::settings();
  store::WorkAreas& w = frame::db();
  // Tables of a set opened earlier in this process are released first.
  if (fileset::fileset_open() || w.area(fileset::kAreaSpecies).used()) w.close_all();

  dos_path_ = platform::dos_name_of(p.string());
  // A transaction cut off earlier is undone by the store as the tables
  // open (a set held by another program keeps its journal: that program may
  // be writing); a journal that does not belong to the tables is set aside
  // and reported.
  store::take_journal_notes();
  // The take_journal_notes call just above empties notes left by earlier openings. This guard's
  // destructor reports the notes from this opening, both on return and when a Failure is thrown.
  struct ReportNotes {
    std::ostream& err;
    ~ReportNotes() {
      for (const store::JournalNote& note : store::take_journal_notes())
        err << "orvex: ein Änderungsprotokoll passt nicht zu den Dateien und wurde nicht angewendet ("
            << note.reason << "); es liegt jetzt unter " << note.set_aside_as << "\n";
    }
  } report_notes{err};

  // Options table, then the shared species list it names.
  open_table(fileset::kAreaOptions, dos_path_,
             {fld::DATEITITEL, fld::EXTARTLIST, fld::STRSKALA, fld::STRDISKRLI, fld::DECKDISKRL});
  store::Area& options = w.area(fileset::kAreaOptions);
  options.go_top();
  // An options table with no record is refused before any of its fields are read.
  if (options.eof()) throw Failure{kExitFailed, host_path + " enthält keinen Datensatz (beschädigt?)"};
  const std::string stored_list = options.get(fld::EXTARTLIST);
  const int r = fileset::open_species_list(stored_list);
  // A result of -2 means the list is in use; any other result except 1 is reported as missing or
  // inaccessible.
  if (r == -2)
    throw Failure{kExitInUse, "Artenliste \"" + utf8(text::trim(stored_list)) +
                                  "\" wird von einem anderen Programm benutzt; nichts geschrieben"};
  if (r != 1)
    throw Failure{kExitFailed, "Artenliste \"" + utf8(text::trim(stored_list)) +
                                   "\" existiert nicht oder Zugriff ist nicht möglich"};

  const std::string base = fileset::base_path(dos_path_);
  open_table(fileset::kAreaData, base + fileset::kExtData,
             {fld::AUFNCODE, fld::ALFDNR, fld::ARTNAME, fld::STR, fld::DECK, fld::DECK_SOZ, fld::DECK_VIT,
              fld::SPCODE1});
  open_table(fileset::kAreaReleve, base + fileset::kExtReleve,
             {fld::ORIG_AUFNR, fld::LANGTITEL, fld::SELEKTIERT, fld::DATENZAHL, fld::ARTENZAHL, fld::SORTORD});
  // A relevé table without a numeric TEMPORD field stops the run, while a missing character
  // KEDEINGABE field below only brings a warning.
  if (!has_field(w.area(fileset::kAreaReleve), fld::TEMPORD, 'N'))
    throw Failure{kExitFailed, "Dateiformat ist mit vorliegender Programmversion nicht kompatibel"};
  open_table(fileset::kAreaHeaderDef, base + fileset::kExtHeaderDef,
             {fld::FIELD_NAME, fld::FIELD_TYPE, fld::FIELD_LEN, fld::FIELD_DEC, fld::K_BEZEICHN, fld::K_EXPCODE});
  if (!has_field(w.area(fileset::kAreaHeaderDef), fld::KEDEINGABE, 'C'))
    err << "orvex: Kopfdatenformat dieser Datei ist mit vorliegender Programmversion nicht kompatibel\n";
  open_table(fileset::kAreaInternal, base + fileset::kExtInternal, {fld::ARTNAME, fld::SPCODE1});

  // What the dialogue leaves in the settings record.
  const platform::ResolvedPath where = platform::resolve(dos_path_);
  const std::string on_disk = fs::path(where.host).filename().string();
  // AUFNLIDB keeps the DOS name, and AUFNLI keeps the file name as it is on the host disk,
  // converted to CP437.
  s.AUFNLIDB = dos_path_;
  s.AUFNLI = cp437::from_utf8(on_disk);

  // The set's directory becomes current, as after choosing it in the
  // chooser: relevé note files are looked up there.
  g_saved_dir = {platform::current_drive(), platform::dir_name()};
  const platform::DosNameParts parts = platform::split_dos_name(dos_path_);
  const char drive = platform::drive_letter_of(parts.dir);
  // The drive changes only when the directory starts with a letter and a colon. A trailing
  // separator is dropped except from a root such as "C:\", so "C:\DATEN\" becomes "C:\DATEN".
  if (drive != 0 && parts.dir.size() > 1 && parts.dir[1] == ':') {
    platform::change_drive(std::string(1, drive));
    std::string dir = parts.dir;
    if (dir.size() > 3 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
    platform::change_dir(dir);
  }
}

BatchFileSet::~BatchFileSet() {
  frame::db().close_all();
  // Restores the drive and directory only when open got as far as saving them.
  if (g_saved_dir.drive != 0) {
    platform::change_drive(std::string(1, g_saved_dir.drive));
    platform::change_dir(std::string(1, g_saved_dir.drive) + ":" + g_saved_dir.dir);
  }
}

}  // namespace orvex::cli
