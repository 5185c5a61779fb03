// Error screens and the usage log: failures of the engine routed to their
// routine with the name of the routine that was running, the screen lines,
// the log entries and the index repair.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "templates/templates.h"
#include "frame/error_screens.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "platform/host_info.h"
#include "app/program_entry.h"
#include "store/work_areas.h"
#include "support/environment.h"
#include "support/outside_programs.h"
#include "support/program_fixture.h"
#include "support/text.h"
#include "ui/screen_services.h"

namespace fs = std::filesystem;

namespace orvex::frame {
namespace {

using testsupport::ScriptDriver;
using testsupport::rtrim;

std::string row(int r) { return rtrim(ScriptDriver::row(r)); }

std::vector<std::string> log_texts(const std::string& host_path) {
  store::WorkAreas w;
  w.set_shared_open(true);
  std::vector<std::string> out;
  if (!fs::exists(host_path) || !w.use(host_path)) return out;
  for (w.current().go_top(); !w.current().eof(); w.current().skip()) out.push_back(rtrim(w.current().get("LIZ")));
  w.close_all();
  return out;
}

class ErrorScreenTest : public testsupport::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    S5INI();
    settings().O5TEMPDIR = dos(temp_dir());
  }

  // Runs `fn` as program_entry() runs MAIN4: a failure goes to
  // route_failure.  Returns the exit code, or -1 when the end waited for a
  // key the script did not have.
  int run(const std::string& keys, const std::function<void()>& fn) {
    ScriptDriver driver(keys);
    try {
      const bool returned = driver.run([&] {
        try {
          fn();
        } catch (const ProgramExit&) {
          throw;
        } catch (...) {
          route_failure(std::current_exception());
        }
      });
      return returned ? -2 : -1;
    } catch (const ProgramExit& e) {
      return e.code;
    }
  }

  // A small table WORK.DBF (NAME C 10, N N 4) with `n` records in area 4,
  // selected, exclusive.
  std::string make_table(int n) {
    const std::string name = dos(work_dir()) + "\\WORK.DBF";
    db().select(4);
    db().create(name, std::vector<store::FieldSpec>{{"NAME", 'C', 10, 0}, {"N", 'N', 4, 0}});
    for (int i = 0; i < n; ++i) {
      db().current().append_blank();
      db().current().replace("NAME", std::string(1, static_cast<char>('Z' - i)));
      db().current().replace("N", static_cast<double>(i));
    }
    return name;
  }
};

// The common part and the first lines of every routine.
void expect_common_screen(const std::string& routine, const std::string& line, const std::string& description) {
  EXPECT_EQ(ScriptDriver::ch(0, 0), 201);  // double frame 0,0 - 10,79
  EXPECT_EQ(ScriptDriver::ch(10, 79), 188);
  EXPECT_EQ(ScriptDriver::text(2, 21, 57), "Leider ist ein  P R O G R A M M F E H L E R  aufgetreten.");
  EXPECT_EQ(ScriptDriver::text(4, 2, 19), "│ ║ O║ │ ║ O║ │    ");
  EXPECT_EQ(ScriptDriver::text(4, 21, 52), "Bitte notieren Sie die unten angeführten Fehlercodes");
  EXPECT_NE(ScriptDriver::row(6).find("README.md"), std::string::npos);
  EXPECT_EQ(row(12), "Version      :  ORVEX 5  " + program_date());
  EXPECT_EQ(row(13), "Unterprogramm:  " + routine);
  EXPECT_EQ(row(14), "Zeile        : " + std::string(11 - line.size(), ' ') + line);
  EXPECT_EQ(row(15), "Fehlerart    :  " + description);
  EXPECT_EQ(ScriptDriver::attr(13, 0), 0x70);  // n/w
}

TEST_F(ErrorScreenTest, MissingTableShowsOpenErrorWithDosCodeAndLogsIt) {
  // A name relative to the current directory keeps the line short: the
  // screen names the file as the program gave it.
  const std::string missing = "FEHLT.O5H";
  const int code = run("x", [&] {
    RoutineScope routine("DATEILADEN", 77);
    db().select(4);
    db().use(missing);
  });
  EXPECT_EQ(code, kErrorExit);
  expect_common_screen("DATEILADEN", "77", "open error");
  EXPECT_EQ(row(16), "                USE " + missing);
  EXPECT_EQ(row(17), "                DOS-Fehler     2  Datei nicht gefunden");
  EXPECT_EQ(row(18), "");
  EXPECT_EQ(row(19), "Press any key to continue...");
  EXPECT_EQ(ScriptDriver::attr(19, 0), 0x07);
  EXPECT_EQ(log_texts(log_path()), std::vector<std::string>{"DATEILADENopen errorUSE"});
}

TEST_F(ErrorScreenTest, DosCodesAndTheirTexts) {
  const struct {
    int code;
    const char* tail;
  } cases[] = {{3, "  Pfad nicht gefunden"}, {4, "  Zu viele Dateien offen"}, {5, "  Zugriff verweigert"}, {13, ""}};
  for (const auto& c : cases) {
    reset_state();
    S5INI();
    EXPECT_EQ(run("x", [&] { OPEN_ERROR("X", 1, "open error", "SET INDEX", "C:\\A.IDX", c.code); }), kErrorExit);
    EXPECT_EQ(row(16), "                SET INDEX C:\\A.IDX");
    EXPECT_EQ(row(17), "                DOS-Fehler  " + std::string(c.code < 10 ? "   " : "  ") +
                           std::to_string(c.code) + c.tail);
  }
}

TEST_F(ErrorScreenTest, SharedRefusalOfUseReturnsQuietly) {
  ScriptDriver driver("");
  bool result = true;
  EXPECT_TRUE(driver.run([&] { result = OPEN_ERROR("X", 1, "open error", "USE", "C:\\A.DBF", 5, true); }));
  EXPECT_FALSE(result);
  EXPECT_EQ(row(13), "");
  EXPECT_TRUE(log_texts(log_path()).empty());

  // The real open of a table another workstation holds: no screen, the
  // program goes on and the opening code sees the refusal.
  const std::string name = make_table(1);
  db().close_all();
  store::WorkAreas other;
  ASSERT_TRUE(other.use(name));
  bool opened = true;
  bool went_on = false;
  EXPECT_EQ(run("", [&] {
              db().select(4);
              opened = db().use(name);
              went_on = true;
            }),
            -2);
  EXPECT_FALSE(opened);
  EXPECT_TRUE(went_on);
  EXPECT_FALSE(db().area(4).used());
  EXPECT_EQ(row(13), "");
  other.close_all();
  EXPECT_TRUE(log_texts(log_path()).empty());
}

TEST_F(ErrorScreenTest, UnknownFieldShowsUndefinedIdentifierWithTheName) {
  make_table(1);
  const int code = run("x", [&] {
    RoutineScope routine("AUFNLIST", 10);
    routine.at(12);
    db().current().get("GIBTSNICHT");
  });
  EXPECT_EQ(code, kErrorExit);
  expect_common_screen("AUFNLIST", "12", "undefined identifier");
  EXPECT_EQ(row(16), "                _1 GIBTSNICHT");
  EXPECT_EQ(log_texts(log_path()), std::vector<std::string>{"AUFNLISTundefined identifier_1"});
}

TEST_F(ErrorScreenTest, KeyExpressionFailuresGoToTheirRoutines) {
  const struct {
    const char* key;
    const char* description;
    const char* detail;
  } cases[] = {
      {"NAME+N", "type mismatch (in index key)", "                _1 + _2 NAME N"},
      {"upper(NIX)", "undefined identifier (in index key)", "                _1 NIX"},
  };
  for (const auto& c : cases) {
    reset_state();
    S5INI();
    settings().O5TEMPDIR = dos(temp_dir());
    make_table(2);
    const std::string key = c.key;
    EXPECT_EQ(run("x", [&] { db().create_index(key, O5TEMPF()); }), kErrorExit) << key;
    EXPECT_EQ(row(13), "Unterprogramm:  <startup>") << key;
    EXPECT_EQ(row(15), std::string("Fehlerart    :  ") + c.description) << key;
    EXPECT_EQ(row(16).substr(0, std::string(c.detail).size()), c.detail) << row(16);
  }
}

// A calculation of the program that fails: a division by zero shows its
// model with both operands; without operands it is a failed command.
TEST_F(ErrorScreenTest, ProgramCalculationFailuresShowModelAndOperands) {
  const struct {
    ExpressionFailure failure;
    const char* detail;
    const char* logged;
  } cases[] = {
      {{"zero divide", "_1 / _2", {"        12", "         0"}},
       "                _1 / _2         12          0",
       "MITTELWERTzero divide_1 / _2"},
      {{"type mismatch", "REPLACE"}, "                REPLACE", "MITTELWERTtype mismatchREPLACE"},
  };
  for (const auto& c : cases) {
    reset_state();
    S5INI();
    EXPECT_EQ(run("x", [&] {
                RoutineScope routine("MITTELWERT", 40);
                throw c.failure;
              }),
              kErrorExit);
    expect_common_screen("MITTELWERT", "40", c.failure.description());
    EXPECT_EQ(row(16), c.detail);
    EXPECT_EQ(row(17), "");
    EXPECT_EQ(row(18), "Press any key to continue...");
    const std::vector<std::string> logged = log_texts(log_path());
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back(), c.logged);
  }
}

TEST_F(ErrorScreenTest, InnermostUnwoundRoutineIsNamedNotAHandledEarlierOne) {
  make_table(1);
  const int code = run("x", [&] {
    RoutineScope outer("RELEVELIST", 5);
    try {
      RoutineScope handled("GEHEZU", 20);
      db().current().get("NIX");
    } catch (const store::UnknownField&) {
      // handled on the spot
    }
    {
      RoutineScope inner("EXPORT", 30);
      inner.at(31);
      db().current().get("AUCHNIX");
    }
  });
  EXPECT_EQ(code, kErrorExit);
  EXPECT_EQ(row(13), "Unterprogramm:  EXPORT");
  EXPECT_EQ(row(14), "Zeile        :          31");
  EXPECT_EQ(current_routine(), "<startup>");
}

TEST_F(ErrorScreenTest, CorruptedIndexIsRebuiltAndTheProgramEndsWithoutAKey) {
  make_table(3);
  const std::string index = temp_dir() + "/WORK.IDX";
  db().create_index("NAME", index);
  db().current().go_top();
  // The file under the open index is overwritten; the repair writes it anew
  // from the table.
  { std::ofstream(index, std::ios::binary | std::ios::trunc) << "kaputt"; }

  // No key in the script: a wait would end the run with -1.
  EXPECT_EQ(run("", [] { DB_ERROR("DATEILADEN", 3, "index file corrupted"); }), kErrorExit);
  EXPECT_EQ(row(15), "Fehlerart    :  index file corrupted");
  EXPECT_EQ(row(16), "Index-Datei beschädigt, Reparatur wird versucht...");
  EXPECT_EQ(log_texts(log_path()), std::vector<std::string>{"DATEILADENindex file corrupted"});

  db().close_all();
  db().select(4);
  ASSERT_TRUE(db().use(dos(work_dir()) + "\\WORK.DBF"));
  db().open_indexes({index});
  std::string names;
  for (db().current().go_top(); !db().current().eof(); db().current().skip()) names += db().current().get("NAME")[0];
  EXPECT_EQ(names, "XYZ");
}

// An index file found damaged while it is being attached cannot be rebuilt
// in place (its key is unknown): the repair removes it, so that it is built
// like a missing one when it is next needed, and the next start does not
// fail on it again.
TEST_F(ErrorScreenTest, IndexDamagedWhenAttachedIsRemovedByTheRepair) {
  make_table(3);
  const std::string index = temp_dir() + "/WORK.IDX";
  db().create_index("NAME", index);
  db().current().close_indexes();
  { std::ofstream(index, std::ios::binary | std::ios::trunc) << "kaputt"; }

  EXPECT_EQ(run("", [&] { db().current().open_indexes({index}); }), kErrorExit);
  EXPECT_EQ(row(15), "Fehlerart    :  index file corrupted");
  EXPECT_EQ(row(16), "Index-Datei beschädigt, Reparatur wird versucht...");
  EXPECT_FALSE(fs::exists(index));
  EXPECT_TRUE(fs::exists(work_dir() + "/WORK.DBF"));
}

TEST_F(ErrorScreenTest, OtherTableFailuresWaitForAKey) {
  EXPECT_EQ(run("", [] { DB_ERROR("X", 1, "lock required"); }), -1);
  EXPECT_EQ(row(15), "Fehlerart    :  lock required");
  EXPECT_EQ(run("x", [] { DB_ERROR("X", 1, "lock required"); }), kErrorExit);
}

TEST_F(ErrorScreenTest, WithoutTheLogTableTheScreenIsCompleteAndNothingIsCreated) {
  fs::remove(log_path());
  EXPECT_EQ(run("x", [] { MISC_ERROR("X", 9, "expression error", "INDEX ON"); }), kErrorExit);
  expect_common_screen("X", "9", "expression error");
  EXPECT_EQ(row(16), "                INDEX ON");
  EXPECT_EQ(row(17), "");
  EXPECT_EQ(row(18), "Press any key to continue...");
  EXPECT_FALSE(exists(log_path()));
  EXPECT_EQ(db().selected(), 1);
}

TEST_F(ErrorScreenTest, LockedLogIsSkippedAndAreaAndOpenModeAreRestored) {
  store::WorkAreas other;
  ASSERT_TRUE(other.use(log_path()));  // exclusive: the log cannot be opened shared
  db().select(5);
  O5LOG("Eintrag");
  EXPECT_EQ(db().selected(), 5);
  EXPECT_FALSE(db().shared_open());
  EXPECT_FALSE(db().area(8).used());
  other.close_all();
  EXPECT_TRUE(log_texts(log_path()).empty());

  O5LOG(std::string(200, 'L'));  // cut to the field's width
  const auto texts = log_texts(log_path());
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], std::string(texts[0].size(), 'L'));
  EXPECT_LT(texts[0].size(), 200u);
}

TEST_F(ErrorScreenTest, LogStaysAValidTableForOtherReaders) {
  testsupport::ScopedEnv station("ORVEX_STATION", "42");
  O5LOG("Start ORVEX 5");
  O5LOG("XFehler");
  const testsupport::CommandResult out = testsupport::run_python(
      "import dbfread, sys\n"
      "for r in dbfread.DBF(sys.argv[1]): print(r['LIZ'], r['STATID'], len(r['DATUM']))\n",
      {log_path()});
  EXPECT_EQ(out.output, "Start ORVEX 5 42 19\nXFehler 42 19\n");
}

// Twenty programs starting at the same moment, each writing its entries:
// every entry is in the log once and the log stays a table other readers
// read whole.
TEST_F(ErrorScreenTest, ProgramsStartingAtOnceLoseNoLogEntry) {
  constexpr int kPrograms = 20;
  constexpr int kEntries = 40;
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> programs;
  for (int p = 0; p < kPrograms; ++p) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(go[1]);
      char c;
      (void)!::read(go[0], &c, 1);  // until the parent lets all go at once
      for (int e = 0; e < kEntries; ++e) O5LOG("P" + std::to_string(p) + "E" + std::to_string(e));
      ::_exit(0);
    }
    ASSERT_GT(pid, 0);
    programs.push_back(pid);
  }
  ::close(go[0]);
  ::close(go[1]);
  for (const pid_t pid : programs) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<std::string> texts = log_texts(log_path());
  std::vector<std::string> expected;
  for (int p = 0; p < kPrograms; ++p)
    for (int e = 0; e < kEntries; ++e) expected.push_back("P" + std::to_string(p) + "E" + std::to_string(e));
  std::sort(texts.begin(), texts.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(testsupport::dbfread_problems({log_path()}), "");
}

TEST_F(ErrorScreenTest, LogLiesInTheNetworkDirectoryFromTheEnvironment) {
  const std::string net = root() + "/server";
  fs::create_directories(net + "/log");
  fs::copy_file(log_path(), net + "/log/orvex5.log");
  {
    testsupport::ScopedEnv netdir("ORVEX_NETDIR", net);
    O5LOG("Netz");
  }
  EXPECT_EQ(log_texts(net + "/log/orvex5.log"), std::vector<std::string>{"Netz"});
  EXPECT_TRUE(log_texts(log_path()).empty());
}

TEST_F(ErrorScreenTest, WholeProgramFileSetWithoutItsDataTableEndsOnTheOpenErrorScreen) {
  make_file_set("PROJ", "OKHA");
  // Title, then the chooser's only file set; its relevé-data table is missing.
  EXPECT_EQ(run_script("{Enter}{Enter}x"), kErrorExit);
  EXPECT_EQ(row(15), "Fehlerart    :  open error");
  EXPECT_EQ(row(16).rfind("                USE ", 0), 0u) << row(16);
  EXPECT_EQ(row(16).substr(row(16).size() - 8), "PROJ.O5D") << row(16);
  EXPECT_EQ(row(17), "                DOS-Fehler     2  Datei nicht gefunden");
  EXPECT_EQ(row(19), "Press any key to continue...");
  const auto texts = log_texts(log_path());
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Start ORVEX 5");
  EXPECT_EQ(texts[1].substr(texts[1].size() - 13), "open errorUSE");
}

// A relevé table whose header does not describe its records (header length
// too small for its field descriptors, record length other than the
// fields' widths plus one) is refused as damaged when the set is opened,
// and not a byte of it is written.
TEST_F(ErrorScreenTest, WholeProgramTableWithAHeaderNotMatchingItsLayoutIsNeverWritten) {
  struct Case {
    const char* what;
    std::size_t at;  // offset of the 16-bit length in the header
    int change;
  } cases[] = {
      {"header length 32 bytes too small", 8, -32},
      {"record length one too long", 10, +1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_file_set("PROJ");
    const std::string table = in_work("PROJ.O5H");
    std::string bytes;
    {
      std::ifstream in(table, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const int length = static_cast<unsigned char>(bytes[c.at]) | static_cast<unsigned char>(bytes[c.at + 1]) << 8;
    bytes[c.at] = static_cast<char>((length + c.change) & 0xFF);
    bytes[c.at + 1] = static_cast<char>((length + c.change) >> 8);
    { std::ofstream(table, std::ios::binary | std::ios::trunc) << bytes; }

    EXPECT_EQ(run_script("{Enter}{Enter}x"), kErrorExit);
    EXPECT_EQ(row(15), "Fehlerart    :  open error");
    EXPECT_EQ(row(16).substr(row(16).size() - 8), "PROJ.O5H") << row(16);
    EXPECT_EQ(row(17), "                DOS-Fehler    13");
    std::ifstream in(table, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
  }
}

TEST_F(ErrorScreenTest, WholeProgramStartEntryThenErrorEntry) {
  // The configuration table lacks a field the start reads: the start entry
  // is written before the paths are copied, then the failure is logged too.
  {
    store::WorkAreas w;
    w.select(2);
    w.create(program_dir() + "/ORVEX5.INI", std::vector<store::FieldSpec>{{"OVXPFADSYS", 'C', 20, 0}});
    w.current().append_blank();
    w.close_all();
  }
  EXPECT_EQ(run_script("x"), kErrorExit);
  EXPECT_EQ(row(13), "Unterprogramm:  O5ANCHOR");
  EXPECT_EQ(row(15), "Fehlerart    :  undefined identifier");
  EXPECT_EQ(row(16), "                _1 OVXPFADDAT");
  EXPECT_EQ(log_texts(log_path()),
            (std::vector<std::string>{"Start ORVEX 5", "O5ANCHORundefined identifier_1"}));
}

}  // namespace
}  // namespace orvex::frame
