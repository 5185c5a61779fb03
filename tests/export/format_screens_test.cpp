// The format screens driven through the whole program by one key script:
// relevé list, export menu, and every format of the text lists, the
// predecessor table, TAB/ESPRESSO, SYN-TAX, MULVA-5 and VEGI in turn, with
// the program's clock fixed.  Each file is compared with its bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fileset/tables.h"
#include "templates/templates.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "store/work_areas.h"
#include "support/files.h"
#include "support/program_fixture.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using testsupport::ProgramFixture;

// One species line of the FMT set; spcode is written into SPCODE1 of the line itself.
struct Line {
  std::string code;
  int number;
  std::string name, spcode, layer, deck, soz;
};

class FormatScreensTest : public ProgramFixture {
 protected:
  // The fixed clock gives the stamp line "2026.12.13 09:30:05" in each text export.
  void SetUp() override {
    ProgramFixture::SetUp();
    ::setenv("ORVEX_CLOCK", "2026-12-13T09:30:05", 1);
  }
  void TearDown() override {
    ::unsetenv("ORVEX_CLOCK");
    ProgramFixture::TearDown();
  }

  // File set FMT: layers A, B, F, G as b, S, K, M; three relevés, the
  // second excluded.
  void make_set() {
    // STRSKALA and STRDISKRLI are paired by position, so F shows as K, B as S and G as M in the
    // exports.
    make_file_set("FMT");
    store::WorkAreas w;
    w.select(1);
    ASSERT_TRUE(w.use(in_work("FMT.O5O")));
    w.current().go_top();
    w.current().replace("DATEITITEL", "Testsatz Formate");
    w.current().replace("STRSKALA", "ABFG");
    w.current().replace("STRDISKRLI", "bSKM");
    ASSERT_TRUE(w.use(in_work("FMT.O5H")));
    struct Rel {
      const char* code;
      const char* title;
      const char* mark;
      double dz, az;
      const char* ort;
      const char* hoehe;
    } releves[] = {{"FMT__001", "Trockenrasen", " ", 4, 4, "Hang", " 420"},
                   {"FMT__002", "Ausgeschlossen", "x", 1, 1, "Tal", "  80"},
                   {"FMT__003", "Saum", " ", 3, 2, "", ""}};
    for (const Rel& r : releves) {
      w.current().append_blank();
      w.current().replace("ORIG_AUFNR", r.code);
      w.current().replace("LANGTITEL", fileset::make_langtitel(r.code, r.title));
      w.current().replace("SELEKTIERT", r.mark);
      // FMT__003 has DATENZAHL 3 but ARTENZAHL 2, because Prunus occurs in two layers.
      w.current().replace("DATENZAHL", r.dz);
      w.current().replace("ARTENZAHL", r.az);
      w.current().replace("ORT", r.ort);
      w.current().replace("HOEHE", r.hoehe);
    }
    const std::vector<Line> lines = {
        {"FMT__003", 3, "Prunus spinosa", "Prunspin", "B", "2m", ""},
        {"FMT__001", 1, "Bromus erectus", "Bromerec", "F", "3", "2"},
        {"FMT__001", 2, "Festuca ovina", "Festovin", "F", "2a", ""},
        {"FMT__001", 3, "Prunus spinosa", "Prunspin", "B", "1", ""},
        {"FMT__001", 4, "Hypnum cupressiforme", "Hypncupr", "G", "+", ""},
        {"FMT__002", 1, "Bromus erectus", "Bromerec", "F", "1", ""},
        {"FMT__003", 1, "Bromus erectus", "Bromerec", "F", "r", ""},
        {"FMT__003", 2, "Prunus spinosa", "Prunspin", "F", "+", ""},
    };
    ASSERT_TRUE(w.use(in_work("FMT.O5D")));
    for (const Line& l : lines) {
      w.current().append_blank();
      w.current().replace("AUFNCODE", l.code);
      w.current().replace("ALFDNR", static_cast<double>(l.number));
      w.current().replace("ARTNAME", l.name);
      w.current().replace("SPCODE1", l.spcode);
      w.current().replace("STR", l.layer);
      w.current().replace("DECK", l.deck);
      w.current().replace("DECK_SOZ", l.soz);
    }
    ASSERT_TRUE(w.use(in_work("FMT.O5A")));
    for (const char* name : {"Bromus erectus", "Festuca ovina", "Prunus spinosa", "Hypnum cupressiforme"}) {
      w.current().append_blank();
      w.current().replace("ARTNAME", name);
      // The code is the genus's first 4 characters plus the epithet's first 4, for example "Bromus
      // erectus" gives "Bromerec".
      w.current().replace("SPCODE1", std::string(name).substr(0, 4) + std::string(name).substr(std::string(name).find(' ') + 1, 4));
    }
    w.close_all();
  }

  std::string file(const std::string& name) const { return testsupport::read_file(in_work(name)); }

  // Joins every stored screen under its name, to be printed when an assertion fails.
  std::string screens() {
    std::string text;
    for (const auto& [name, screen] : driver().dumps()) text += "---- " + name + "\n" + screen;
    return text;
  }
};

TEST_F(FormatScreensTest, EveryFormatFromTheExportMenu) {
  make_set();
  // A note file for the first relevé, in lower case.
  std::ofstream(in_work("fmt__001.txt"), std::ios::binary) << "Am Hang\r\nsteil\r\n";
  const std::string script =
      "{Enter}{Enter}{Dump:list}E{Dump:prep}{Enter}{Dump:menu}"
      "{Enter}{Enter}{Enter}"                                  // relevé list as text
      "{Down}{Down}{Down}{Enter}{Enter}{Enter}"                // species list
      "{Down}{Down}{Down}{Down}{Enter}{Enter}{Enter}"          // titles
      "{Down}{Down}{Down}{Down}{Down}{Down}{Enter}{Enter}{Enter}{Dump:tabnames}{Enter}{Enter}"  // TAB
      "{Up}{Up}{Up}{Up}{Up}{Up}{Enter}{Enter}{Enter}"          // predecessor table
      "{Up}{Up}{Up}{Up}{Enter}{Dump:syntax}{Enter}{Enter}{Enter}{Dump:syntaxdone}{Enter}"  // SYN-TAX
      "{Up}{Up}{Up}{Enter}{Enter}{Enter}{Dump:mulvadone}{Enter}"  // MULVA-5
      "{Up}{Up}{Enter}{Dump:vegi}{Enter}{Dump:veginames}{Enter}{Dump:vegidone}{Enter}"  // VEGI
      "{Dump:back}{Enter}Q{Enter}";
  ASSERT_EQ(run_script(script), 0) << screens();
  const auto& dumps = driver().dumps();
  ASSERT_TRUE(dumps.count("syntax") && dumps.count("vegi")) << screens();

  const std::string title = "Testsatz Formate" + std::string(34, ' ');
  const std::string stamp = "2026.12.13 09:30:05\r\n";
  const std::string heavy(70, '\xc4'), dashes(70, '-');
  // Long titles are padded to 61 characters.
  auto langtitel = [](const std::string& t) { return t + std::string(61 - t.size(), ' '); };
  // Bromus shows "32", its cover 3 with its DECK_SOZ value 2; FMT__003 lists its lines in
  // line-number order (r, +, 2m), and its empty place and altitude give no lines; the label is
  // compared after cp437::lit because the files are compared byte for byte.
  EXPECT_EQ(file("AUFNLIST.TXT"),
            "Datei: FMT.O5O " + title + "\r\n(1 von 3 wurden exkludiert)\r\n" + stamp + "\r\n" +
                heavy + "\r\n" + langtitel("FMT__001 Trockenrasen") + "\r\n" + dashes + "\r\n" +
                "Am Hang\r\nsteil\r\n\r\n" + std::string(50, '-') + "\r\n" +
                "Datenzahl:\t4\r\nArtenzahl:\t4\r\nOrt:\tHang\r\n" + cp437::lit("Höhe ü. NN (m):") + "\t420\r\n" +
                dashes + "\r\n" +
                "K\t32\tBromus erectus\r\nK\t2a\tFestuca ovina\r\nS\t1\tPrunus spinosa\r\n"
                "M\t+\tHypnum cupressiforme\r\n\r\n\r\n" +
                heavy + "\r\n" + langtitel("FMT__003 Saum") + "\r\n" + dashes + "\r\n" +
                "Datenzahl:\t3\r\nArtenzahl:\t2\r\n" + dashes + "\r\n" +
                "K\tr\tBromus erectus\r\nK\t+\tPrunus spinosa\r\nS\t2m\tPrunus spinosa\r\n\r\n\r\n\x1a");
  EXPECT_EQ(file("ARTEN.TXT"), "Arten der Datei: FMT.O5O " + title + "\r\n(2 von 3 Aufnahmen)\r\n" + stamp +
                                   "\r\nBromus erectus\r\nFestuca ovina\r\nHypnum cupressiforme\r\nPrunus spinosa\r\n\x1a");
  EXPECT_EQ(file("TITEL.TXT"), "Aufnahmen der Datei: FMT.O5O " + title + "\r\n(1 wurden exkludiert)\r\n" + stamp +
                                   "\r\n\t1\tFMT__001 Trockenrasen\r\n\t2\tFMT__003 Saum\r\n\x1a");
  // "!43" holds the DATENZAHL values 4 and 3; in each row one character stands for each relevé,
  // for example Prun.spiS "12" (cover 1, and 2 for 2m), Fest.ovin "2." (2 for 2a, then "." where
  // the species is absent).
  EXPECT_EQ(file("TABELLE1.TAB"),
            "12\r\n2\r\n1,0\r\n0,1,0\r\n"
            "Datenzahl !43\r\n!         !  \r\n!         !  \r\n!         !  \r\n"
            "Aufnahme- !12\r\nNummer    !  \r\n__________!__\r\n"
            "Prun.spiS !12\r\nBrom.erec !3r\r\nFest.ovin !2.\r\nPrun.spin !.+\r\nHypn.cupM !+.\r\n"
            "1\r\n2\r\n\x1a");
  EXPECT_EQ(file("TABNAMEN.TXT"),
            "Brom.erec Bromus erectus                \r\n"
            "Fest.ovin Festuca ovina                 \r\n"
            "Hypn.cupM Hypnum cupressiforme          \r\n"
            "Prun.spiS Prunus spinosa                \r\n"
            "Prun.spin Prunus spinosa                \r\n\x1a");
  // One line per row in the order of TABELLE1.LBZ: Bromus gives 3→7 and r→1, Festuca 2a→5 and 0,
  // Hypnum +→2, PrunspiS 1→3 and 2m→4, Prunspin 0 and +→2.
  EXPECT_EQ(file("TABELLE1.SYN"), " 7 1\r\n 5 0\r\n 2 0\r\n 3 4\r\n 0 2\r\n\x1a");
  // Layer-specific codes replace the eighth character, for example Prunspin in layer B becomes
  // PrunspiS and Hypncupr in G becomes HypncupM.
  EXPECT_EQ(file("TABELLE1.LBZ"), "BromerecFestovinHypncupMPrunspiSPrunspin\r\n\x1a");
  EXPECT_EQ(file("TABELLE1.LBS"), "FMT__001FMT__003\r\n\x1a");

  // MULVA-5: one site-factor line per C and N item of the header template.
  std::string site_factors;
  for (const fileset::HeaderItem& item : fileset::default_header_items()) {
    if (item.type != 'C' && item.type != 'N') continue;
    const std::string name = item.name;
    site_factors += "\t" + cp437::lit(item.label) + "\t" + (name == "ORT" ? "Hang" : name == "HOEHE" ? "420" : "") +
                    "\t\r\n";
  }
  // Rows outside layer K carry the layer letter after the name; an empty cell marks a species
  // absent from that relevé.
  EXPECT_EQ(file("MULVAIMP"), "\t\tFMT__001\tFMT__003\r\n" + site_factors +
                                  "1\tPrunus spinosa S\t1\t2m\r\n2\tBromus erectus\t32\tr\r\n"
                                  "3\tFestuca ovina\t2a\t\r\n4\tPrunus spinosa\t\t+\r\n"
                                  "5\tHypnum cupressiforme M\t+\t\r\n\x1a");
  // Codes here are upper case, and a layer-specific code ends in a digit (PRUNSPI2, HYPNCUP9), as
  // the names file AUFNLIST.NAM below confirms.
  EXPECT_EQ(file("AUFNLIST.ORI"), title + "\r\n8\r\n1\r\n1\r\n1\r\n"
                                          "FMT__001\r\nBROMEREC3\r\nFESTOVINa\r\nPRUNSPI21\r\nHYPNCUP9+\r\n/\r\n"
                                          "FMT__003\r\nBROMEREC-\r\nPRUNSPIN+\r\nPRUNSPI2m\r\n/\r\n\x1a");
  EXPECT_EQ(file("AUFNLIST.NAM"),
            "BROMEREC Bromus erectus\r\nFESTOVIN Festuca ovina\r\nHYPNCUP9 Hypnum cupressiforme M\r\n"
            "PRUNSPI2 Prunus spinosa S\r\nPRUNSPIN Prunus spinosa\r\n\x1a");

  // The predecessor table, read back by the table engine: relevé 2 is
  // excluded, so relevé 3 carries its record number.
  store::WorkAreas w;
  w.select(1);
  ASSERT_TRUE(w.use(in_work("AUFNLIST.AUF")));
  std::vector<std::string> records;
  for (w.current().go_top(); !w.current().eof(); w.current().skip(1))
    records.push_back(w.current().get("BRBL") + "|" + w.current().get("STR") + "|" + w.current().get("GATTUNG") +
                      "|" + w.current().get("ART") + "|" + w.current().get("AUFN"));
  w.close_all();
  // Pads each field to the width the table engine returns.
  auto rec = [](const char* brbl, const char* str, const char* gattung, const char* art, const char* aufn) {
    auto pad = [](std::string v, size_t n) { return v + std::string(n - v.size(), ' '); };
    return pad(brbl, 4) + "|" + str + "|" + pad(gattung, 16) + "|" + pad(art, 16) + "|" + aufn;
  };
  // FMT__001's lines come first and then FMT__003's; AUFN is "   3" because relevé 3 keeps its
  // record number.
  EXPECT_EQ(records, (std::vector<std::string>{
                         rec("3", "K", "Bromus", "erectus", "   1"), rec("2a", "K", "Festuca", "ovina", "   1"),
                         rec("1", "S", "Prunus", "spinosa", "   1"), rec("+", "M", "Hypnum", "cupressiforme", "   1"),
                         rec("r", "K", "Bromus", "erectus", "   3"), rec("+", "K", "Prunus", "spinosa", "   3"),
                         rec("2m", "S", "Prunus", "spinosa", "   3")}));

  // The forms: the SYN-TAX digits beside their codes, the VEGI digit over the
  // layer name's letter.
  auto dumped = [&](const std::string& name, int row) {
    std::string d = dumps.at(name);
    for (int i = 0; i < row; ++i) d = d.substr(d.find('\n') + 1);
    return d.substr(0, d.find('\n'));
  };
  // The two transformation rows shown on the form match the SYN values for r (1) and 2m (4).
  EXPECT_TRUE(dumped("syntax", 8).starts_with(" Transformation: r \xe2\x86\x92 1")) << dumped("syntax", 8);
  EXPECT_TRUE(dumped("syntax", 12).starts_with("                 2m\xe2\x86\x92 4")) << dumped("syntax", 12);
  EXPECT_TRUE(dumped("syntax", 20).starts_with("  SYN-TAX 5.0 Tabelle: TABELLE1.SYN")) << dumped("syntax", 20);
  EXPECT_TRUE(dumped("vegi", 7).starts_with("          S --> 2 .. Baumschicht 2")) << dumped("vegi", 7);
  EXPECT_TRUE(dumped("vegi", 19).starts_with("      Titel: Testsatz Formate")) << dumped("vegi", 19);
  EXPECT_TRUE(dumped("mulvadone", 22).starts_with("Attribute Labels  :          5")) << dumped("mulvadone", 22);
  // Back in the export menu after the last format: leaving goes to the list.
  EXPECT_NE(dumped("back", 21).find("<< Zur\xc3\xbc" "ck zur Aufnahmenansicht"), std::string::npos);
}

// TAB/ESPRESSO refuses a relevé with more species lines than its header
// holds before anything is written; Esc in the SYN-TAX form writes nothing;
// a cancelled VEGI names file leaves the data file alone; a predecessor
// table named without extension is written with ".DBF" alone.
TEST_F(FormatScreensTest, RefusalAndCancels) {
  make_set();
  {
    store::WorkAreas w;
    w.select(1);
    ASSERT_TRUE(w.use(in_work("FMT.O5H")));
    w.current().go_top();
    // 1000 data lines on the first relevé is more than TAB/ESPRESSO accepts, so the export stops
    // before it writes anything.
    w.current().replace("DATENZAHL", 1000.0);
    w.close_all();
  }
  const std::string script =
      "{Enter}{Enter}E{Enter}"
      "{Down}{Down}{Down}{Down}{Down}{Enter}{Dump:refused}{Enter}"  // TAB
      "{Up}{Up}{Up}{Up}{Enter}{Esc}{Dump:syntax}"                  // SYN-TAX
      "{Up}{Up}{Enter}{Enter}{Esc}"                                // VEGI
      "{Up}{Up}{Up}{Up}{Up}{Up}{Enter}{Enter}{Ctrl+Y}ALT{Enter}"   // predecessor table as ALT
      "{Enter}Q{Enter}";
  ASSERT_EQ(run_script(script), 0) << screens();
  EXPECT_FALSE(exists(in_work("TABELLE1.TAB")));
  EXPECT_FALSE(exists(in_work("TABELLE1.SYN")));
  EXPECT_FALSE(exists(in_work("TABELLE1.LBZ")));
  // The VEGI data file is written before its names file is cancelled, so AUFNLIST.ORI exists and
  // AUFNLIST.NAM does not.
  EXPECT_TRUE(exists(in_work("AUFNLIST.ORI")));
  EXPECT_FALSE(exists(in_work("AUFNLIST.NAM")));
  // The table gets ".DBF"; the file the check created under the typed name
  // is gone.
  EXPECT_TRUE(exists(in_work("ALT.DBF")));
  EXPECT_FALSE(exists(in_work("ALT")));
  const std::string& refused = driver().dumps().at("refused");
  EXPECT_NE(refused.find("Aufnahme FMT__001 hat 1000 Datenzeilen,"), std::string::npos) << refused;
  EXPECT_NE(refused.find("Es wurde nichts geschrieben."), std::string::npos) << refused;
}

// A SYN-TAX file name that cannot be created ends on the open-error screen,
// which names the export; nothing is written.
TEST_F(FormatScreensTest, SyntaxNameThatCannotBeCreatedEndsOnTheErrorScreen) {
  make_set();
  // Ctrl+Y clears the offered SYN-TAX name, and the Enters carry on with the cleared name; the
  // final x leaves the error screen, and the program ends with kErrorExit.
  EXPECT_EQ(run_script("{Enter}{Enter}E{Enter}"
                       "{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}{Ctrl+Y}{Enter}{Enter}{Enter}x"),
            frame::kErrorExit);
  // Rows 13 and 15 of the last screen name the routine and the kind of error.
  EXPECT_EQ(testsupport::ScriptDriver::row(13).rfind("Unterprogramm:  EXPSYNTAX", 0), 0u)
      << testsupport::ScriptDriver::row(13);
  EXPECT_EQ(testsupport::ScriptDriver::row(15).rfind("Fehlerart    :  open error", 0), 0u);
  EXPECT_FALSE(exists(in_work("TABELLE1.LBZ")));
  EXPECT_FALSE(exists(in_work(".TXT")));
}

}  // namespace
}  // namespace orvex
