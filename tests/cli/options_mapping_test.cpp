// Each option of `orvex export` stands for one choice of the screens: the
// command line with the option gives the same file as the screens with that
// choice made by key script, and a different file than without it.
#include <functional>

#include "cli_test_support.h"
#include "platform/text.h"

namespace orvex::clitest {
namespace {

// The included relevés' lines of the command line's long-csv output, split.
std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> f;
    std::string cell;
    std::istringstream l(line);
    while (std::getline(l, cell, ',')) f.push_back(cell);
    rows.push_back(f);
  }
  return rows;
}

struct OptionCase {
  const char* what;
  const char* format;
  std::vector<std::string> args;
  std::string code_dialog = "{Enter}";   // keys at the missing-code dialog
  std::string prepare = "{Enter}";       // keys of the preparation menu
  int menu_item = 0;
  std::string keys;                      // the format's screen
  std::string screen_file;
  std::string setup = {};                // name of a set-up step, see below
  std::string suffix = {};               // of the command line's file
};

class OptionsMapping : public CliFixture {
 protected:
  // The first raw-table row in alphabetical order, as "NAME/USERLAYER".
  std::string first_row(const std::string& dir) {
    const CliRun r = cli({"export", "long-csv", dir + "/DEMO.O5O", "-o", "-"});
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<std::vector<std::string>> rows = csv_rows(r.out);
    rows.erase(rows.begin());
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
      return std::make_pair(a[1], a[3]) < std::make_pair(b[1], b[3]);
    });
    return rows.front()[1] + "/" + rows.front()[4];
  }
};

TEST_F(OptionsMapping, EachOptionGivesTheFileOfItsScreenChoice) {
  const std::string up10 = "{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}";
  const std::string enter9 = "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
  std::vector<OptionCase> cases = {
      {"row order", "transposed", {"--order", "alpha"}, "{Enter}", "{Up}{Up}{Enter}{Down}{Down}{Enter}", 5,
       "{Enter}{Enter}{Enter}", "TRANSTAB.TXT"},
      {"constancy limits", "cornell-twinspan", {"--exclude-ge", "20", "--exclude-le", "1"}, "{Enter}",
       "{Up}{Enter}u{Ctrl+Y}20{Enter}{Ctrl+Y}1{Enter}{Esc}{Enter}", 8, "{Down}{Enter}{Enter}{Enter}{Esc}",
       "AUFNLIST.CEP"},
      {"exclusion by name", "table", {"--order", "alpha", "--exclude", "@first"}, "{Enter}",
       "{Up}{Up}{Enter}{Down}{Enter}x{Esc}{Enter}", 2, "{Enter}{Enter}", "TABELLE1.TXT"},
      {"cover transformation", "cornell-twinspan", {"--cover", "r=7.5,2a=12.25"}, "{Enter}", "{Enter}", 8,
       "{Enter}0750{Enter}{Enter}{Enter}{Enter}{Enter}1225{Ctrl+End}{Enter}{Enter}{Enter}{Esc}", "AUFNLIST.CEP"},
      {"SYN-TAX digits", "syntax", {"--syntax-digits", "r=7,+=0"}, "{Enter}", "{Enter}", 9,
       up10 + "7{Enter}0" + enter9 + "{Enter}{Enter}{Enter}{Enter}", "TABELLE1.SYN", "", ".SYN"},
      {"VEGI layer digits", "vegi", {"--vegi-digits", "@firstlayer=7"}, "{Enter}", "{Enter}", 11, "@vegikeys",
       "AUFNLIST.ORI"},
      {"empty-cell character", "table", {"--empty-cell", "-"}, "{Enter}", "{Enter}", 2,
       "{Up}{Up}{Up}{Enter}-{Enter}{Down}{Down}{Down}{Down}{Enter}", "TABELLE1.TXT"},
      {"title", "cornell-canoco", {"--title", "Magerwiesen für Schafe"}, "{Enter}", "{Enter}", 8,
       "{Down}{Down}{Enter}{Up}{Up}Magerwiesen für Schafe{Ctrl+Y}{Enter}{Enter}{Enter}{Enter}{Esc}",
       "AUFNLIST.CCF"},
      {"TWINSPAN listing", "table", {"--twinspan", "@listing"}, "{Enter}", "{Enter}", 2,
       "{Up}{Up}{Up}{Up}{Enter}{Enter}{Enter}{Enter}", "TABELLE1.TXT"},
      {"header fields", "cornell-header", {"--header-fields", "@fields"}, "{Enter}", "{Enter}", 8,
       "{Down}{Down}{Down}{Enter}{Enter}x{Enter}{Enter}{Esc}", "KOPFDAT.CCF"},
      {"missing code made unique", "cornell-twinspan", {}, "{Enter}Hordeu1o{Enter}", "{Enter}", 8,
       "{Down}{Enter}{Enter}{Enter}{Esc}", "AUFNLIST.CEP", "clash"},
  };
  for (OptionCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = demo_set(std::string("o") + std::to_string(&c - cases.data()));
    const std::string set = dir + "/DEMO.O5O";
    if (c.setup == "clash") {
      // Another species of the file set already has a code beginning with
      // the seven characters of Hordelymus europaeus' proposal.
      store::WorkAreas w;
      w.select(1);
      ASSERT_TRUE(w.use(dir + "/DEMO.O5A"));
      for (w.current().go_top(); !w.current().eof(); w.current().skip())
        if (w.current().get("ARTNAME").rfind("Galium odoratum ", 0) == 0) w.current().replace("SPCODE1", "Hordeur9");
    }
    for (std::string& a : c.args) {
      if (a == "@first") a = first_row(dir);
      if (a == "@listing") {
        // A listing naming three species of the Cornell labels in reverse.
        const std::string cep = cli({"export", "cornell-twinspan", set, "-o", "-"}).out;
        const size_t labels = cep.find("00000\r\n") + 7;
        std::string line = " ";
        for (int i = 0; i < 3; ++i) {
          const std::string l = cep.substr(labels + 8 * (2 - i), 8);
          char num[16];
          std::snprintf(num, sizeof num, "%5d", 10 + i);
          line += std::string(num) + l.substr(0, 4) + " " + l.substr(4) + " ";
        }
        std::ofstream(dir + "/DUENE.TWI", std::ios::binary) << " TWINSPAN\r\n ORDER OF SPECIES\r\n" << line << "\r\n\r\n";
        a = dir + "/DUENE.TWI";
      }
      if (a == "@fields") {
        // The first C or N field turned over from the preset.
        store::WorkAreas w;
        w.select(1);
        ASSERT_TRUE(w.use(dir + "/DEMO.O5K"));
        std::string list;
        bool first = true;
        for (w.current().go_top(); !w.current().eof(); w.current().skip()) {
          const std::string t = w.current().get("FIELD_TYPE");
          if (t != "C" && t != "N") continue;
          bool exported = w.current().get_number("FIELD_LEN") < 10;
          if (first) exported = !exported;
          first = false;
          if (exported) list += (list.empty() ? "" : ",") + text::trim(w.current().get("FIELD_NAME"));
        }
        a = list;
      }
      if (a == "@firstlayer=7") {
        store::WorkAreas w;
        w.select(1);
        ASSERT_TRUE(w.use(set));
        w.current().go_top();
        const std::string skala = text::trim(w.current().get("STRSKALA"));
        const std::string user = w.current().get("STRDISKRLI");
        int layers = 0;
        for (size_t i = 0; i < skala.size(); ++i) layers += i < user.size() && user[i] != ' ';
        a = std::string(1, skala[0]) + "=7";
        std::string up, down;
        for (int i = 0; i < layers + 2; ++i) up += "{Up}", down += "{Enter}";
        // Up from the name field over the path, the title and the digits to
        // the first digit, and back down to the name.
        c.keys = up + "7" + down + "{Enter}{Enter}{Enter}";
      }
    }

    std::vector<std::string> args = {"export", c.format, set, "-o", dir + "/cli.out"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun r = cli(args);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string written = read_file(dir + "/cli.out" + c.suffix);
    ASSERT_EQ(cli({"export", c.format, set, "-o", dir + "/plain.out"}).code, 0);
    if (c.setup == "clash") {
      EXPECT_NE(r.err.find("vorgeschlagen: Hordeu1o"), std::string::npos) << r.err;
    } else {
      EXPECT_NE(written, read_file(dir + "/plain.out" + c.suffix)) << "the option changes nothing";
    }

    std::string keys = "{Enter}{Enter}E" + c.code_dialog + c.prepare;
    for (int i = 1; i < c.menu_item; ++i) keys += "{Down}";
    keys += "{Enter}" + c.keys + "{Dump:back}{Esc}Q{Enter}";
    ASSERT_EQ(run_script_in(dir, keys), 0) << (driver().dumps().empty() ? "" : driver().dumps().begin()->second);
    ASSERT_TRUE(driver().dumps().count("back"));
    EXPECT_NE(driver().dumps().at("back").find("Export in Fremdformate"), std::string::npos)
        << driver().dumps().at("back");
    const std::string screen = read_file(dir + "/" + c.screen_file);
    ASSERT_FALSE(screen.empty()) << c.screen_file;
    EXPECT_TRUE(screen == written);
  }
}

}  // namespace
}  // namespace orvex::clitest
