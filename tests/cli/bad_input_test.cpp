// What `orvex export` refuses: a missing, damaged or foreign file set, bad
// command lines, an output directory that does not exist, names the file
// set does not know.  Each names the problem, ends with its exit code and
// leaves the output directory as it was: nothing half-written, no
// temporary file left behind, an existing output file untouched.
#include "cli_test_support.h"

namespace orvex::clitest {
namespace {

class BadInput : public CliFixture {};

std::vector<std::string> files_below(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(BadInput, EachFailureNamesItsCauseAndWritesNothing) {
  const std::string dir = demo_set("set");
  const std::string set = dir + "/DEMO.O5O";
  const std::string out_dir = work_dir() + "/out";
  fs::create_directories(out_dir);
  std::ofstream(out_dir + "/old.cep", std::ios::binary) << "alt";
  // A damaged and a foreign options table, and a set without its data.
  std::ofstream(work_dir() + "/KAPUTT.O5O", std::ios::binary) << "kein dBase";
  fs::copy_file(dir + "/DEMO.O5H", work_dir() + "/FREMD.O5O");
  fs::create_directories(work_dir() + "/nodata");
  for (const char* ext : {".O5O", ".O5H", ".O5K", ".O5A"})
    fs::copy_file(dir + "/DEMO" + std::string(ext), work_dir() + "/nodata/DEMO" + ext);

  struct Case {
    const char* what;
    std::vector<std::string> args;
    int code;
    const char* message;
  };
  const std::string old = out_dir + "/old.cep";
  const std::vector<Case> cases = {
      {"missing file set", {"export", "cornell-twinspan", work_dir() + "/NIX.O5O", "-o", old}, 1, "nicht gefunden"},
      {"damaged options table", {"export", "cornell-twinspan", work_dir() + "/KAPUTT.O5O", "-o", old}, 1,
       "beschädigt"},
      {"foreign table", {"export", "cornell-twinspan", work_dir() + "/FREMD.O5O", "-o", old}, 1,
       "keine Tabelle einer ORVEX-Aufnahmendatei"},
      {"relevé data missing", {"export", "cornell-twinspan", work_dir() + "/nodata/DEMO.O5O", "-o", old}, 1,
       "DEMO.O5D der Aufnahmendatei fehlt"},
      {"not an options table", {"export", "cornell-twinspan", dir + "/DEMO.O5H", "-o", old}, 2, "(.O5O)"},
      {"unknown format", {"export", "cornel", set, "-o", old}, 2, "unbekanntes Format 'cornel'"},
      {"no output", {"export", "cornell-twinspan", set}, 2, "die Ausgabedatei fehlt"},
      {"no file set", {"export", "cornell-twinspan"}, 2, "die Aufnahmendatei (.O5O) fehlt"},
      {"unknown option", {"export", "cornell-twinspan", set, "-o", old, "--colour"}, 2, "unbekannte Option --colour"},
      {"option without value", {"export", "cornell-twinspan", set, "-o", old, "--cover"}, 2, "--cover braucht einen Wert"},
      {"option of another format", {"export", "cornell-twinspan", set, "-o", old, "--empty-cell", "-"}, 2,
       "--empty-cell gilt nicht für das Format cornell-twinspan"},
      {"cover value out of range", {"export", "cornell-twinspan", set, "-o", old, "--cover", "r=100"}, 2,
       "Wert '100' für r"},
      {"unknown cover code", {"export", "cornell-twinspan", set, "-o", old, "--cover", "7=1"}, 2,
       "unbekannter Deckungscode '7'"},
      {"species the set does not have", {"export", "cornell-twinspan", set, "-o", old, "--exclude", "Abies nordmanniana"},
       2, "keine Zeile der Rohtabelle heißt \"Abies nordmanniana\""},
      {"layer without user code", {"export", "vegi", set, "-o", old, "--vegi-digits", "J=1"}, 2,
       "Schicht J hat in dieser Aufnahmendatei keinen Schichtcode"},
      {"title too long", {"export", "cornell-twinspan", set, "-o", old, "--title", std::string(51, 'T')}, 2,
       "höchstens 50 Zeichen"},
      {"binary format to standard output", {"export", "predecessor", set, "-o", "-"}, 2, "Standardausgabe"},
      {"output directory missing", {"export", "cornell-twinspan", set, "-o", out_dir + "/fehlt/a.cep"}, 1,
       "/fehlt existiert nicht"},
      {"output is a directory", {"export", "cornell-twinspan", set, "-o", out_dir}, 1, "ist ein Verzeichnis"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CliRun r = cli(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.rfind("orvex: ", 0), 0u) << r.err;
    EXPECT_EQ(files_below(out_dir), std::vector<std::string>{"old.cep"});
    EXPECT_EQ(read_file(old), "alt");
  }
}

// A failure after a file of a two-file export has been written (the names
// file of VEGI cannot be placed) leaves neither file.
TEST_F(BadInput, AFailedSecondFileTakesTheFirstAlong) {
  const std::string dir = demo_set("set");
  const std::string out_dir = work_dir() + "/out";
  fs::create_directories(out_dir);
  const CliRun r = cli({"export", "vegi", dir + "/DEMO.O5O", "-o", out_dir + "/A.ORI", "--names", out_dir + "/x/A.NAM"});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_TRUE(files_below(out_dir).empty());
}

// The batch run changes nothing in the file set: the proposed code is not
// stored, no table, index or mark is written.
TEST_F(BadInput, ARunLeavesTheFileSetAsItWas) {
  const std::string dir = demo_set("set");
  std::vector<std::pair<std::string, std::string>> before;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) before.emplace_back(e.path().string(), read_file(e.path().string()));
  const std::string list = read_file(program_dir() + "/ORVEX5.O5X");
  const CliRun r = cli({"export", "cornell-twinspan", dir + "/DEMO.O5O", "-o", work_dir() + "/a.cep"});
  ASSERT_EQ(r.code, 0) << r.err;
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    ++n;
    const auto it = std::find_if(before.begin(), before.end(), [&](const auto& b) { return b.first == e.path().string(); });
    ASSERT_NE(it, before.end()) << e.path();
    EXPECT_TRUE(it->second == read_file(e.path().string())) << e.path();
  }
  EXPECT_EQ(n, before.size());
  EXPECT_TRUE(list == read_file(program_dir() + "/ORVEX5.O5X"));
}

}  // namespace
}  // namespace orvex::clitest
