// Every format of `orvex export` against its screen: the demo file set is
// exported once from the command line and once through the export menu by
// key script, with the screens' default choices, and the files must be the
// same bytes.
#include "cli/export_request.h"
#include "cli_test_support.h"

namespace orvex::clitest {
namespace {

struct FormatCase {
  const char* format;
  int menu_item;              // 1-based item of the export menu
  const char* keys;           // from the format's screen back to the export menu
  std::vector<std::string> screen_files;  // what the screens write in the set's directory
  const char* output;         // -o for the command line, below <dir>/cli
  std::vector<std::string> cli_files;     // what the command line writes there
};

// Enter on the output-file dialog's path and name fields.
constexpr const char* kDialog = "{Enter}{Enter}";

const std::vector<FormatCase>& cases() {
  static const std::vector<FormatCase> c = {
      {"releve-list", 1, kDialog, {"AUFNLIST.TXT"}, "AUFNLIST.TXT", {"AUFNLIST.TXT"}},
      {"table", 2, "{Enter}{Enter}", {"TABELLE1.TXT"}, "tabelle.txt", {"tabelle.txt"}},
      {"species-list", 3, kDialog, {"ARTEN.TXT"}, "ARTEN.TXT", {"ARTEN.TXT"}},
      {"titles", 4, kDialog, {"TITEL.TXT"}, "TITEL.TXT", {"TITEL.TXT"}},
      {"transposed", 5, "{Enter}{Enter}{Enter}", {"TRANSTAB.TXT"}, "TRANSTAB.TXT", {"TRANSTAB.TXT"}},
      {"tab-espresso", 6, "{Enter}{Enter}{Enter}{Enter}", {"TABELLE1.TAB", "TABNAMEN.TXT"}, "TABELLE1.TAB",
       {"TABELLE1.TAB", "TABNAMEN.TXT"}},
      {"predecessor", 7, kDialog, {"AUFNLIST.AUF"}, "AUFNLIST.AUF", {"AUFNLIST.AUF"}},
      {"cornell-twinspan", 8, "{Down}{Enter}{Enter}{Enter}{Esc}", {"AUFNLIST.CEP"}, "AUFNLIST.CEP", {"AUFNLIST.CEP"}},
      {"cornell-canoco", 8, "{Down}{Down}{Enter}{Enter}{Enter}{Esc}", {"AUFNLIST.CCF"}, "AUFNLIST.CCF",
       {"AUFNLIST.CCF"}},
      {"cornell-header", 8, "{Down}{Down}{Down}{Enter}{Enter}{Enter}{Enter}{Esc}", {"KOPFDAT.CCF"}, "KOPFDAT.CCF",
       {"KOPFDAT.CCF"}},
      {"cornell-vtab", 8, "{Down}{Down}{Down}{Down}{Enter}{Enter}{Enter}{Esc}", {"VTABIMP.CEP"}, "VTABIMP.CEP",
       {"VTABIMP.CEP"}},
      {"syntax", 9, "{Enter}{Enter}{Enter}{Enter}", {"TABELLE1.SYN", "TABELLE1.LBZ", "TABELLE1.LBS"}, "TABELLE1",
       {"TABELLE1.SYN", "TABELLE1.LBZ", "TABELLE1.LBS"}},
      {"mulva", 10, "{Enter}{Enter}{Enter}", {"MULVAIMP"}, "MULVAIMP", {"MULVAIMP"}},
      {"vegi", 11, "{Enter}{Enter}{Enter}", {"AUFNLIST.ORI", "AUFNLIST.NAM"}, "AUFNLIST.ORI",
       {"AUFNLIST.ORI", "AUFNLIST.NAM"}},
  };
  return c;
}

class ScreensEquality : public CliFixture {};

TEST_F(ScreensEquality, EveryFormatWritesTheBytesOfItsScreen) {
  for (const FormatCase& c : cases()) {
    SCOPED_TRACE(c.format);
    const std::string dir = demo_set(c.format);
    fs::create_directories(dir + "/cli");
    // The command line first: it stores nothing, so the screens still meet
    // the missing code afterwards.
    const CliRun r = cli({"export", c.format, dir + "/DEMO.O5O", "-o", dir + "/cli/" + c.output});
    ASSERT_EQ(r.code, 0) << r.err;
    // The formats over the raw table meet the missing code.
    if (cli::find_format(c.format)->options & cli::kOptRows) {
      EXPECT_NE(r.err.find("\"Hordelymus europaeus\" hat keinen Artcode; vorgeschlagen: Hordeuro"), std::string::npos)
          << r.err;
    }

    std::string keys = "{Enter}{Enter}E{Enter}{Enter}";  // title, set, export menu, code dialog, Weiter
    for (int i = 1; i < c.menu_item; ++i) keys += "{Down}";
    keys += "{Enter}";
    keys += c.keys;
    keys += "{Dump:back}{Esc}Q{Enter}";
    ASSERT_EQ(run_script_in(dir, keys), 0) << (driver().dumps().empty() ? "" : driver().dumps().begin()->second);
    ASSERT_TRUE(driver().dumps().count("back"));
    EXPECT_NE(driver().dumps().at("back").find("Export in Fremdformate"), std::string::npos)
        << driver().dumps().at("back");

    ASSERT_EQ(c.screen_files.size(), c.cli_files.size());
    for (size_t i = 0; i < c.cli_files.size(); ++i) {
      const std::string screen = read_file(dir + "/" + c.screen_files[i]);
      ASSERT_FALSE(screen.empty()) << c.screen_files[i];
      EXPECT_TRUE(screen == read_file(dir + "/cli/" + c.cli_files[i])) << c.cli_files[i];
    }
  }
}

}  // namespace
}  // namespace orvex::clitest
