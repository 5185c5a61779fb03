// The orvex program itself in its command-line mode: help, version and
// usage errors, a file set held by another process, standard output,
// repeatable runs, and the tidy tables read back by R and Python.
#include <sys/wait.h>
#include <unistd.h>

#include "cli_test_support.h"
#include "platform/cp437.h"
#include "support/installation.h"
#include "support/outside_programs.h"

namespace orvex::clitest {
namespace {

class Binary : public CliFixture {
 protected:
  // The program file in the test's own program directory, so that its runs
  // write nothing into the build tree.
  void SetUp() override {
    CliFixture::SetUp();
    orvex_ = testsupport::install_program_file(ORVEX_BINARY_DIR, program_dir());
    ASSERT_FALSE(orvex_.empty());
  }

  // Runs a shell command line in the work directory; stdout and stderr go
  // to out.txt and err.txt there.
  int sh(const std::string& cmd) {
    const std::string full = "cd '" + work_dir() + "' && " + cmd + " </dev/null >out.txt 2>err.txt";
    const int status = std::system(full.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int orvex(const std::string& args) { return sh(testsupport::shell_quote(orvex_) + " " + args); }
  std::string out() { return read_file(work_dir() + "/out.txt"); }
  std::string err() { return read_file(work_dir() + "/err.txt"); }

  // The demo set, its shared species list named by its full host path.
  std::string set(const std::string& name) {
    const std::string dir = demo_set(name);
    store::WorkAreas w;
    w.select(1);
    EXPECT_TRUE(w.use(dir + "/DEMO.O5O"));
    w.current().go_top();
    w.current().replace("EXTARTLIST", program_dir() + "/ORVEX5.O5X");
    return dir + "/DEMO.O5O";
  }

  std::string orvex_;
};

TEST_F(Binary, HelpVersionAndUsageErrors) {
  EXPECT_EQ(orvex("--help"), 0) << err();
  EXPECT_NE(out().find("orvex export FORMAT AUFNAHMENDATEI.O5O -o AUSGABE"), std::string::npos) << out();
  EXPECT_NE(out().find("long-csv"), std::string::npos) << out();
  EXPECT_EQ(orvex("--version"), 0) << err();
  EXPECT_EQ(out().rfind("orvex (ORVEX Version 5, Release ", 0), 0u) << out();

  struct Case {
    const char* args;
    const char* message;
  };
  for (const Case& c : {Case{"--frobnicate", "unbekannte Option --frobnicate"},
                        Case{"exprot", "unbekannter Befehl exprot"},
                        Case{"--keys", "--keys braucht einen Wert"},
                        Case{"export", "braucht ein Format"},
                        Case{"--help extra", "--help nimmt kein Argument"}}) {
    EXPECT_EQ(orvex(c.args), 2) << c.args;
    EXPECT_NE(err().find(c.message), std::string::npos) << c.args << ": " << err();
    EXPECT_EQ(out(), "") << c.args;
  }
}

// Another process holds the set (as a running program does): refused with
// exit code 4, nothing written.
TEST_F(Binary, ASetHeldByAnotherProcessIsRefused) {
  const std::string o5o = set("held");
  store::WorkAreas holder;
  holder.select(4);
  ASSERT_TRUE(holder.use(fs::path(o5o).replace_extension(".O5H").string()));
  EXPECT_EQ(orvex("export cornell-twinspan '" + o5o + "' -o a.cep"), 4) << err();
  EXPECT_NE(err().find("DEMO.O5H wird von einem anderen Programm benutzt; nichts geschrieben"), std::string::npos)
      << err();
  EXPECT_FALSE(fs::exists(work_dir() + "/a.cep"));
  holder.close_all();
  EXPECT_EQ(orvex("export cornell-twinspan '" + o5o + "' -o a.cep"), 0) << err();
}

// -o - gives the file's bytes on standard output; with ORVEX_CLOCK two runs
// give the same file, date and time included.
TEST_F(Binary, StandardOutputAndRepeatableRuns) {
  const std::string o5o = set("repeat");
  ASSERT_EQ(orvex("export releve-list '" + o5o + "' -o a.txt"), 0) << err();
  ASSERT_EQ(orvex("export releve-list '" + o5o + "' -o b.txt"), 0) << err();
  const std::string a = read_file(work_dir() + "/a.txt");
  EXPECT_NE(a.find("2026.03.05 14:07:09\r\n"), std::string::npos);
  EXPECT_TRUE(a == read_file(work_dir() + "/b.txt"));
  ASSERT_EQ(orvex("export releve-list '" + o5o + "' -o -"), 0) << err();
  EXPECT_TRUE(out() == a);
  // No temporary file is left beside the outputs.
  for (const auto& e : fs::directory_iterator(work_dir()))
    EXPECT_EQ(e.path().filename().string().find(".orvex-"), std::string::npos) << e.path();
}

// long-csv and header-csv read back by Python's csv module and R's
// read.csv give the same table, with umlauts, commas and quotes intact.
TEST_F(Binary, TidyTablesReadBackByPythonAndR) {
  const std::string o5o = set("tidy");
  const std::string dir = fs::path(o5o).parent_path().string();
  const std::string name = cp437::lit("Hieracium ß-typ, \"Grün\"");
  const std::string title = cp437::lit("Buchenwald \"am Hang\", Südost");
  {
    store::WorkAreas w;
    w.select(1);
    ASSERT_TRUE(w.use(dir + "/DEMO.O5D"));
    for (w.current().go_top(); !w.current().eof(); w.current().skip())
      if (w.current().get("ARTNAME").rfind("Arum maculatum ", 0) == 0) w.current().replace("ARTNAME", name);
    ASSERT_TRUE(w.use(dir + "/DEMO.O5H"));
    w.current().go_top();
    w.current().replace("LANGTITEL", w.current().get("ORIG_AUFNR") + " " + title);
  }
  ASSERT_EQ(orvex("export long-csv '" + o5o + "' -o long.csv"), 0) << err();
  ASSERT_EQ(orvex("export header-csv '" + o5o + "' -o header.csv"), 0) << err();

  const std::string py =
      "import csv, sys\n"
      "for row in csv.reader(open(sys.argv[1], newline='', encoding='utf-8')):\n"
      "    print('\\x1f'.join(row))\n";
  std::ofstream(work_dir() + "/read.py") << py;
  const std::string r =
      "a <- commandArgs(TRUE)\n"
      "d <- read.csv(a[1], colClasses = 'character', check.names = FALSE, na.strings = character(0), "
      "fileEncoding = 'UTF-8')\n"
      "writeLines(paste(names(d), collapse = '\\x1f'))\n"
      "if (nrow(d) > 0) writeLines(apply(d, 1, paste, collapse = '\\x1f'))\n";
  std::ofstream(work_dir() + "/read.R") << r;

  for (const char* file : {"long.csv", "header.csv"}) {
    SCOPED_TRACE(file);
    ASSERT_EQ(sh(std::string("/usr/bin/python3 read.py ") + file), 0) << err();
    const std::string by_python = out();
    ASSERT_EQ(sh(std::string("LC_ALL=C.UTF-8 Rscript read.R ") + file), 0)
        << err() << "R is needed (make test installs r-base-core)";
    EXPECT_EQ(out(), by_python);
  }
  ASSERT_EQ(sh("/usr/bin/python3 read.py long.csv"), 0);
  const std::string longs = out();
  EXPECT_EQ(longs.substr(0, longs.find('\n')),
            "releve\x1fspecies\x1f" "code\x1flayer\x1fuser_layer\x1f" "cover\x1fsociability\x1fvitality\x1fline");
  EXPECT_NE(longs.find("BUCHE001\x1fHieracium ß-typ, \"Grün\"\x1fHierß___\x1f" "F\x1fK\x1f+\x1f" "1\x1f\x1f" "4\n"),
            std::string::npos)
      << longs;
  ASSERT_EQ(sh("/usr/bin/python3 read.py header.csv"), 0);
  const std::string headers = out();
  EXPECT_NE(headers.find("BUCHE001\x1f" "Buchenwald \"am Hang\", Südost\x1f"), std::string::npos) << headers;
  EXPECT_NE(headers.find("\x1fHoher Steinbühl\x1f"), std::string::npos) << headers;
  EXPECT_NE(headers.find("\x1fRendzina, skelettreich\n"), std::string::npos) << headers;
}

}  // namespace
}  // namespace orvex::clitest
