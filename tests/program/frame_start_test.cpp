// Start-up, configuration table, temporary files and shutdown, run through
// the whole program with key scripts where the screens matter.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>

#include "templates/templates.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/file_seam.h"
#include "platform/host_info.h"
#include "app/program_entry.h"
#include "store/work_areas.h"
#include "support/environment.h"
#include "support/program_fixture.h"
#include "support/text.h"
#include "ui/screen_services.h"
#include "ui/vscreen.h"

namespace fs = std::filesystem;

namespace orvex::frame {
namespace {

using testsupport::ScriptDriver;
using testsupport::rtrim;

// Row `r` of a {Dump:NAME} screen as UTF-8.
std::string dump_row(const std::string& dump, int r) {
  // Each find jumps past the next newline, so after r steps pos is the start of row r. The substr
  // length stops at the following newline, or takes the rest on the last row. Example: "ab\ncd\n"
  // with r=1 gives pos 3 and "cd".
  std::size_t pos = 0;
  for (int i = 0; i < r; ++i) pos = dump.find('\n', pos) + 1;
  return dump.substr(pos, dump.find('\n', pos) - pos);
}

// `text` against a shape: '9' a digit, 'X' a digit or upper-case letter,
// anything else itself.
bool has_shape(const std::string& text, const std::string& shape) {
  // A length mismatch fails at once, so a shape never matches a prefix or a longer text.
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char t = text[i];
    const bool digit = t >= '0' && t <= '9';
    // '9' needs a digit and 'X' a digit or A-Z, so lower-case letters fail 'X'; every other shape
    // character must match exactly. Example: "2024.03.05" against "9999.99.99" passes, and
    // "2024-03-05" fails at the dot.
    if (shape[i] == '9' ? !digit : shape[i] == 'X' ? !(digit || (t >= 'A' && t <= 'Z')) : t != shape[i])
      return false;
  }
  return true;
}

// A row counts as blank only if all 80 cells hold a space in attribute 0x07 (w/n). A space in any
// other colour makes it not blank.
bool row_blank(int r) {
  for (int c = 0; c < 80; ++c)
    if (ScriptDriver::ch(r, c) != ' ' || ScriptDriver::attr(r, c) != 0x07) return false;
  return true;
}

// One start-log record, holding the USERID, DATUM, LIZ and STATID columns as read_log takes them.
struct LogRecord {
  std::string userid, datum, liz;
  double statid;
};

// Returns an empty vector when the table cannot be opened, which the missing-INI tests rely on.
// Otherwise it returns every record from top to eof, in table order.
std::vector<LogRecord> read_log(const std::string& host_path) {
  store::WorkAreas w;
  // Shared opening is switched on before use, so the log is opened shared rather than exclusive.
  w.set_shared_open(true);
  std::vector<LogRecord> out;
  if (!w.use(host_path)) return out;
  store::Area& a = w.current();
  for (a.go_top(); !a.eof(); a.skip())
    out.push_back({a.get("USERID"), a.get("DATUM"), a.get("LIZ"), a.get_number("STATID")});
  // Closing the areas releases the log file once the records are copied out.
  w.close_all();
  return out;
}

class FrameStartTest : public testsupport::ProgramFixture {};

// The dump is taken while the title waits for a key; Esc then ends the program with exit code 0.
TEST_F(FrameStartTest, TitleScreenThenEscEndsAtOnce) {
  EXPECT_EQ(run_script("{Dump:title}{Esc}"), 0);
  const std::string title = driver().dumps().at("title");

  // Block-letter logo in the medium shade, rows 4-10 from column 10, left of
  // the version box.
  EXPECT_EQ(ScriptDriver::ch(4, 11), 177);
  EXPECT_EQ(ScriptDriver::ch(4, 10), ' ');
  EXPECT_EQ(ScriptDriver::ch(10, 43), 177);
  EXPECT_EQ(ScriptDriver::attr(4, 11), 0x1E);  // gr+/b
  // Columns 44 and 45 must stay empty on rows 4-10: a gap between the logo and the version text at
  // column 48.
  for (int r = 4; r <= 10; ++r)
    for (int c = 44; c < 46; ++c) EXPECT_EQ(ScriptDriver::ch(r, c), ' ') << r << "," << c;

  EXPECT_EQ(ScriptDriver::text(4, 48, 15), "ORVEX Version 5");
  EXPECT_EQ(ScriptDriver::text(6, 48, 18), "Release " + program_date());
  // The release date must have the shape 9999.99.99, e.g. 2024.03.05.
  EXPECT_TRUE(has_shape(program_date(), "9999.99.99")) << program_date();
  EXPECT_EQ(ScriptDriver::text(8, 48, 19), "Datenmanagement für");
  EXPECT_EQ(ScriptDriver::text(9, 48, 20), "vegetationskundliche");
  EXPECT_EQ(ScriptDriver::text(10, 48, 20), "Aufnahmen & Tabellen");
  EXPECT_EQ(ScriptDriver::attr(4, 48), 0x17);  // w/b
  // Credits inside the sunken frame 12..18 / 8..72, caption in FTITEL.
  for (int r = 13; r <= 15; ++r) EXPECT_NE(rtrim(ScriptDriver::text(r, 10, 62)), "") << r;
  EXPECT_NE(ScriptDriver::text(17, 10, 62).find("README.md"), std::string::npos);
  EXPECT_EQ(ScriptDriver::attr(17, 10), 0x13);  // bg/b

  // The prompt was there while the program waited.
  const std::string prompt = dump_row(title, 24);
  // The prompt is 30 characters wide and starts after 25 blanks, so 25 blanks fill the rest of the
  // 80 columns (80 - 55).
  EXPECT_EQ(prompt.substr(0, 25), std::string(25, ' '));
  EXPECT_EQ(prompt.substr(25), "Weiter mit der Eingabetaste ◄┘" + std::string(80 - 55, ' '));

  // Esc: row 24 cleared in w/n, cursor below the title, the title left.
  EXPECT_TRUE(row_blank(24));
  // After Esc the cursor is left at row 23, column 0, just above the cleared prompt row.
  EXPECT_EQ(ui::cursor_row(), 23);
  EXPECT_EQ(ui::cursor_col(), 0);
  EXPECT_EQ(ScriptDriver::text(4, 48, 15), "ORVEX Version 5");
}

// Esc in the chooser, and Esc in the name field of a new set, both end the
// run in order.
TEST_F(FrameStartTest, CancelledFileSetDialogueEndsWithAnEmptyScreen) {
  // Each script is a separate run of the program, and all 25 rows must be blank after each one.
  // The first script opens the new-set name field with N, the second leaves the chooser.
  for (const char* keys : {"{Enter}N{Esc}", "{Enter}{Esc}"}) {
    EXPECT_EQ(run_script(keys), 0) << keys;
    for (int r = 0; r < 25; ++r) EXPECT_TRUE(row_blank(r)) << keys << " " << r;
  }
  // The expected layer names keep their trailing blanks, so the comparison is exact.
  EXPECT_EQ(settings().SCHIBEZ[5], "F .. Krautschicht    ");
  EXPECT_EQ(settings().SCHIBEZ[9], "J .. keine feste Verwendung");
}

TEST_F(FrameStartTest, ConfigurationTableGivesPathsAndStartEntryIsLogged) {
  // The scoped variables fix the station id, the user name and the clock for this run. The clock
  // 2024-03-05T14:07:09 must come out in DATUM as "2024.03.05 14:07:09".
  testsupport::ScopedEnv station("ORVEX_STATION", "42");
  testsupport::ScopedEnv logname("LOGNAME", "botanik");
  testsupport::ScopedEnv clock("ORVEX_CLOCK", "2024-03-05T14:07:09");
  ASSERT_EQ(run_script("{Esc}"), 0);
  const Settings& s = settings();
  EXPECT_EQ(s.INIPFAD, frame::program_dir() + "ORVEX5.INI");
  EXPECT_EQ(s.O5TEMPDIR, dos(temp_dir()));
  EXPECT_EQ(s.OVXPFADSYS.back(), '\\');

  const auto log = read_log(log_path());
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(rtrim(log[0].liz), "Start ORVEX 5");
  // The user's password entry names them; without one, LOGNAME does.
  const passwd* account = ::getpwuid(::getuid());
  const std::string user = account ? account->pw_name : "botanik";
  // The name is cut to the width of the USERID column before comparing, since an account name may
  // be longer than the field.
  EXPECT_EQ(rtrim(log[0].userid), user.substr(0, log[0].userid.size()));
  EXPECT_EQ(log[0].datum, "2024.03.05 14:07:09");
  EXPECT_EQ(log[0].statid, 42);
  // The log is closed again and the INI stays in area 2.
  EXPECT_FALSE(db().area(8).used());
  EXPECT_TRUE(db().area(2).used());
  EXPECT_FALSE(db().shared_open());
}

TEST_F(FrameStartTest, StartDirectoryConfigurationWinsAndRootHasNoDoubledBackslash) {
  // C: mapped onto the work directory: the start path is the drive's root.
  restart_drives("C=" + work_dir());
  // The INI written into the start directory points the work path at its scratch subdirectory.
  fileset::write_ini(work_dir(), work_dir() + "/scratch");
  ASSERT_EQ(run_script_in(work_dir(), "{Esc}"), 0);
  // At the root the drive already ends in a backslash, and only one may appear before the file
  // name.
  EXPECT_EQ(settings().INIPFAD, "C:\\ORVEX5.INI");
  EXPECT_EQ(settings().O5TEMPDIR, "C:\\scratch");
}

TEST_F(FrameStartTest, EmptyWorkPathKeepsDefaultTemporaryDirectory) {
  {
    // The INI is edited and closed inside this block, so the program can open it during the run.
    store::WorkAreas w;
    w.use(program_dir() + "/ORVEX5.INI");
    w.current().go_top();
    // The record is locked before replace, and the work path is blanked.
    w.current().lock_record();
    w.current().replace("OVXPFADWRK", std::string_view(""));
    w.close_all();
  }
  ASSERT_EQ(run_script("{Esc}"), 0);
  EXPECT_EQ(settings().O5TEMPDIR, "C:\\TEMP");
}

TEST_F(FrameStartTest, MissingConfigurationTableShowsBoxAndEnds) {
  // Without the INI the program must show the box and end with kErrorExit after Enter.
  fs::remove(program_dir() + "/ORVEX5.INI");
  EXPECT_EQ(run_script("{Dump:box}{Enter}"), kErrorExit);
  const std::string box = driver().dumps().at("box");
  // Columns 10 and 70 are the box's frame, 11 its inside.
  EXPECT_EQ(dump_row(box, 20).find("│ ORVEX wurde nicht korrekt installiert"), 10u);
  EXPECT_EQ(dump_row(box, 21).find("│ (.INI nicht vorhanden)"), 10u);
  EXPECT_NE(dump_row(box, 21).find("OK"), std::string::npos);
  // No start entry for a start that never happened; the screen is left empty.
  EXPECT_TRUE(read_log(log_path()).empty());
  for (int r = 0; r < 25; ++r) EXPECT_TRUE(row_blank(r)) << r;
}

TEST_F(FrameStartTest, ConfigurationTableHeldByAnotherCopyCountsAsMissing) {
  // This second set of work areas opens the INI exclusively. The run must then treat the table as
  // missing, write no log entry, and end with kErrorExit.
  store::WorkAreas other;
  ASSERT_TRUE(other.use(program_dir() + "/ORVEX5.INI"));  // exclusive
  EXPECT_EQ(run_script("{Enter}"), kErrorExit);
  EXPECT_TRUE(read_log(log_path()).empty());
  other.close_all();
}

// ---------------------------------------------------------------- O5TEMPF

class TempFileTest : public testsupport::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    // S5INI fills the settings first; the temporary directory is then pointed at "fresh", which
    // does not exist yet.
    S5INI();
    settings().O5TEMPDIR = dos(root() + "/fresh");
  }
};

// Every call gives a new empty file, in a directory made on demand: two
// calls, and many within one clock tick.
TEST_F(TempFileTest, EveryCallGivesANewEmptyFileInADirectoryMadeOnDemand) {
  // 300 calls in one loop are expected to fall within the same clock tick, and the names must
  // still be distinct.
  for (int calls : {2, 300}) {
    SCOPED_TRACE(calls);
    // Each pass gets its own directory, e.g. fresh2 and fresh300, so the file counts do not mix.
    const std::string host_dir = root() + "/fresh" + std::to_string(calls);
    settings().O5TEMPDIR = dos(host_dir);
    ASSERT_FALSE(exists(host_dir));
    std::set<std::string> names;
    for (int i = 0; i < calls; ++i) names.insert(O5TEMPF());
    EXPECT_EQ(names.size(), static_cast<size_t>(calls));
    const std::string dir = settings().O5TEMPDIR + "\\";
    for (const std::string& n : names) {
      // rfind with position 0 is a prefix test: the name must begin with the DOS directory and a
      // backslash.
      EXPECT_EQ(n.rfind(dir, 0), 0u) << n;
      // Eight digits or upper-case letters, then ".TMP", e.g. "0A1B2C3D.TMP".
      EXPECT_TRUE(has_shape(n.substr(dir.size()), "XXXXXXXX.TMP")) << n;
    }
    const std::vector<std::string> files = files_in(host_dir);
    EXPECT_EQ(files.size(), static_cast<size_t>(calls));
    for (const auto& f : files) EXPECT_EQ(fs::file_size(host_dir + "/" + f), 0u) << f;
  }
}

TEST_F(TempFileTest, UnusableDirectoryFallsBackToCurrentDirectory) {
  // Two directory levels are missing here, so the directory cannot be made and the name must fall
  // back to the work directory.
  settings().O5TEMPDIR = dos(root() + "/no/such/deep");  // one level only is made
  const std::string n = O5TEMPF();
  EXPECT_EQ(n.rfind(dos(work_dir()) + "\\", 0), 0u) << n;
  EXPECT_EQ(files_in(work_dir()).size(), 1u);
}

// Every exclusive create fails, as on a full or write-protected disk.
class NoNewFiles : public platform::FileSeam {
 public:
  // Only exclusive creation fails, with EACCES. Every other mode goes on to the host seam, so
  // existing files still open.
  std::unique_ptr<platform::SeamFile> open(const std::string& host_path, platform::OpenMode mode) override {
    if (mode == platform::OpenMode::kCreateNew) throw platform::FileError("open", host_path, EACCES);
    return platform::host_file_seam().open(host_path, mode);
  }
};

TEST_F(TempFileTest, NoPlaceAtAllShowsMessageAndShutsDownKeepingIt) {
  NoNewFiles seam;
  // The guard installs the failing seam for this scope only.
  platform::ScopedFileSeam guard(seam);
  // The x answers the message's "Press any key" prompt, after which the program shuts down.
  ScriptDriver keys("{Dump:msg}x");
  try {
    // O5TEMPF must never return here. It ends through ProgramExit with code 0, after O5QUIT(1) has
    // kept the message on screen.
    keys.run([] { O5TEMPF(); });
    FAIL() << "O5TEMPF returned";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 0);
  }
  const std::string msg = keys.dumps().at("msg");
  EXPECT_EQ(rtrim(dump_row(msg, 0)), "Temporärdateien können nicht geöffnet werden!");
  EXPECT_EQ(rtrim(dump_row(msg, 1)), "Schließen Sie andere Programme (z.B. Word) und versuchen Sie es erneut.");
  EXPECT_EQ(rtrim(dump_row(msg, 2)), "");
  EXPECT_EQ(rtrim(dump_row(msg, 3)), "Press any key to continue...");
  // O5QUIT(1): the message stays readable.
  EXPECT_EQ(rtrim(ScriptDriver::row(0)), "Temporärdateien können nicht geöffnet werden!");
  EXPECT_EQ(ui::cursor_row(), 23);
}

// ---------------------------------------------------------------- O5QUIT

class QuitTest : public testsupport::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    S5INI();
    settings().O5TEMPDIR = dos(temp_dir());
  }
  // A negative qm calls O5QUIT with no argument. The return value is the exit code, or -1 if
  // O5QUIT returned without throwing.
  static int quit(int qm) {
    try {
      if (qm < 0)
        O5QUIT();
      else
        O5QUIT(qm);
    } catch (const ProgramExit& e) {
      return e.code;
    }
    return -1;
  }
};

TEST_F(QuitTest, RemovesTemporaryFilesOfAnyCaseClosesTablesAndClearsScreen) {
  const std::string t1 = O5TEMPF();
  db().select(2);
  // The definition text lists name,type,width.dec entries separated by semicolons. The table is
  // left open in area 2 to check that quitting closes it.
  O5DCREATE(O5TEMPF(), "AAZEILE,C,70.0;ALFDNR,N,4.0");  // an open temporary table
  // The lower-case .tmp file must be removed as well; keep.txt, with another extension, must
  // survive.
  std::ofstream(temp_dir() + "/lower.tmp") << "x";
  std::ofstream(temp_dir() + "/keep.txt") << "x";
  ui::set_color("w/b");
  ui::write_at(5, 5, "vorher");

  EXPECT_EQ(quit(-1), 0);
  EXPECT_EQ(files_in(temp_dir()), std::vector<std::string>{"keep.txt"});
  EXPECT_FALSE(db().area(2).used());
  for (int r = 0; r < 25; ++r) EXPECT_TRUE(row_blank(r)) << r;
  // The screen ends cleared, with the cursor switched on.
  EXPECT_TRUE(ui::cursor_is_on());
}

// Mode 1 keeps rows 0-22 as they are, clears row 24 and leaves the cursor at 23,0. Temporary files
// are still removed.
TEST_F(QuitTest, QuitOneLeavesMessageAboveRow23) {
  O5TEMPF();
  ui::set_color("w/n");
  ui::write_at(3, 0, "Meldung");
  ui::write_at(24, 0, "Zeile 24");
  EXPECT_EQ(quit(1), 0);
  EXPECT_EQ(ScriptDriver::text(3, 0, 7), "Meldung");
  EXPECT_TRUE(row_blank(24));
  EXPECT_EQ(ui::cursor_row(), 23);
  EXPECT_EQ(ui::cursor_col(), 0);
  EXPECT_TRUE(files_in(temp_dir()).empty());
}

TEST_F(QuitTest, ClearsTheSpeciesListInUseMark) {
  db().select(1);
  ASSERT_TRUE(db().use(program_dir() + "/ORVEX5.O5X"));
  store::Area& list = db().area(1);
  list.go_to(1);
  list.lock_record();
  std::string name = list.get("ARTNAME");
  // A '!' in the first character of ARTNAME of record 1 marks the species list as in use.
  name[0] = '!';
  list.replace("ARTNAME", name);
  // The lock is released before quitting, so O5QUIT can rewrite the record.
  list.unlock();

  EXPECT_EQ(quit(2), 0);
  store::WorkAreas w;
  ASSERT_TRUE(w.use(program_dir() + "/ORVEX5.O5X"));
  w.current().go_to(1);
  // After quit(2) the mark is a blank, and the rest of the name is unchanged.
  EXPECT_EQ(w.current().get("ARTNAME")[0], ' ');
  EXPECT_EQ(w.current().get("ARTNAME").substr(1), name.substr(1));
  w.close_all();
}

TEST_F(QuitTest, DefinitionTextCreatesTableAndLeavesNoStructureFile) {
  db().select(2);
  const std::string target = dos(work_dir()) + "\\WORK.DBF";
  // The lower-case entry "str,c" comes back as field STR.
  O5DCREATE(target, "AAZEILE,C,70.0;ALFDNR,N,4.0;str,c,1.0");
  ASSERT_TRUE(db().area(2).used());
  const auto& f = db().area(2).layout().fields;
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].name, "AAZEILE");
  EXPECT_EQ(f[1].type, 'N');
  EXPECT_EQ(f[1].width, 4);
  EXPECT_EQ(f[2].name, "STR");
  db().close_all();
  // Creating the table leaves no structure file behind in the temporary directory.
  EXPECT_TRUE(files_in(temp_dir()).empty());
}

}  // namespace
}  // namespace orvex::frame
