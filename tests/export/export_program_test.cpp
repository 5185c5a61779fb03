// The export menu on real file sets: the whole program from the relevé
// list to a Cornell TWINSPAN file and the tab-separated table (read back by
// R's vegan), the raw table read from the tables, the output-file check's
// messages, the missing-code dialog and the TWINSPAN order import from its
// screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "export/export_menu.h"
#include "export/export_screens.h"
#include "frame/output_file.h"
#include "fileset/tables.h"
#include "templates/templates.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "store/work_areas.h"
#include "support/files.h"
#include "support/program_fixture.h"
#include "ui/keyboard.h"
#include "ui/screen_services.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using frame::db;
using testsupport::ProgramFixture;
using testsupport::ScriptDriver;

// One relevé record for make_set: the code goes to ORIG_AUFNR, the mark to SELEKTIERT (the tests
// use "x" for an excluded relevé), and a deleted relevé is still appended and then deleted, so the
// record stays in the table.
struct Releve {
  std::string code;
  std::string mark = " ";
  bool deleted = false;
};
// One species line of the data table: number is written to ALFDNR, soz to DECK_SOZ, and deleted
// works as it does for Releve.
struct Line {
  std::string code;
  int number;
  std::string layer, cover, name, soz = "";
  bool deleted = false;
};
struct Species {
  std::string name, code;
};

using testsupport::read_file;

// Runs the export either through the whole program from a key script or by calling single export
// routines on a file set opened by the fixture.
class ExportTest : public ProgramFixture {
 protected:
  // The raw table is a single shared object filled by several tests, so it is reset here to keep
  // one test's table from being read by the next; the fixed clock is removed for the same reason.
  void TearDown() override {
    ::unsetenv("ORVEX_CLOCK");
    exports::raw_table() = exports::RawTable();
    ProgramFixture::TearDown();
  }
  // Builds a file set named base by opening its four tables one after another in work area 1: the
  // title table (.O5O), the relevés (.O5H), the species lines (.O5D) and the species list with
  // codes (.O5A).
  void make_set(const std::vector<Releve>& releves, const std::vector<Line>& lines,
                const std::vector<Species>& species, const std::string& base = "VEG") {
    make_file_set(base);
    store::WorkAreas w;
    w.select(1);
    ASSERT_TRUE(w.use(in_work(base + ".O5O")));
    // The file title is written into the first record of the .O5O table.
    w.current().go_top();
    w.current().replace("DATEITITEL", "Testwiesen");
    ASSERT_TRUE(w.use(in_work(base + ".O5H")));
    for (const Releve& r : releves) {
      w.current().append_blank();
      w.current().replace("ORIG_AUFNR", r.code);
      w.current().replace("LANGTITEL", fileset::make_langtitel(r.code, "Titel"));
      w.current().replace("SELEKTIERT", r.mark);
      // The delete comes after the fields are filled, so a deleted record still carries a code
      // that the reader has to skip.
      if (r.deleted) w.current().delete_record();
    }
    ASSERT_TRUE(w.use(in_work(base + ".O5D")));
    for (const Line& l : lines) {
      w.current().append_blank();
      w.current().replace("AUFNCODE", l.code);
      w.current().replace("ALFDNR", static_cast<double>(l.number));
      w.current().replace("STR", l.layer);
      w.current().replace("DECK", l.cover);
      w.current().replace("DECK_SOZ", l.soz);
      w.current().replace("ARTNAME", l.name);
      if (l.deleted) w.current().delete_record();
    }
    ASSERT_TRUE(w.use(in_work(base + ".O5A")));
    for (const Species& s : species) {
      w.current().append_blank();
      w.current().replace("ARTNAME", s.name);
      w.current().replace("SPCODE1", s.code);
    }
    // Every table is closed before a test opens the file set through the program.
    w.close_all();
  }

  // Three relevés, the second excluded; the third's lines stored in
  // reverse line order.
  void make_meadow() {
    make_set({{"VEG__001"}, {"VEG__002", "x"}, {"VEG__003"}},
             {{"VEG__001", 1, "F", "2a", "Bromus erectus", "2"},
              {"VEG__001", 2, "F", "+", "Salvia pratensis"},
              {"VEG__001", 3, "A", "3", "Fagus sylvatica"},
              {"VEG__002", 1, "F", "1", "Carex flacca"},
              {"VEG__003", 2, "F", "1", "Bromus erectus"},
              {"VEG__003", 1, "F", "r", "Salvia pratensis"}},
             {{"Bromus erectus", "Bromerec"}, {"Salvia pratensis", "Salvprat"},
              {"Fagus sylvatica", "Fagusylv"}, {"Carex flacca", "Carefla_"}});
  }
};

// From the relevé list: E, exclude the first row of the species browse
// (the tree layer's Fagus), write the Cornell TWINSPAN file and the
// tab-separated table, back to the list and quit.
TEST_F(ExportTest, WholeProgramCornellAndTable) {
  make_meadow();
  ::setenv("ORVEX_CLOCK", "1998-03-05T14:07:09", 1);
  const std::string keys =
      "{Enter}{Enter}"                 // title screen, the file set
      "E{Dump:prepared}"               // export menu: build and preparation
      "{Up}{Enter}{Dump:browse}x{Esc}" // species browse: exclude the first row
      "{Enter}{Dump:menu}"             // Weiter >>
      "C{Down}{Enter}{Dump:title}{Enter}{Dump:written}{Enter}{Esc}"  // Cornell, TWINSPAN
      "R{Enter}{Enter}"                // tab-separated raw table
      "T{Enter}{Enter}{Enter}"         // transposed table, in the order the table left
      "{Dump:back}{Esc}Q{Enter}";
  // A return value of 0 means the script reached Q and the program ended normally, with every
  // {Dump:name} screen stored under its name.
  ASSERT_EQ(run_script(keys), 0);
  const auto& d = driver().dumps();
  // If the menu screen was never reached, the first stored screen is printed to show where the
  // script stopped.
  ASSERT_TRUE(d.count("menu")) << d.begin()->second;
  EXPECT_NE(d.at("prepared").find("nach Schicht u. Stetigkeit"), std::string::npos) << d.at("prepared");
  EXPECT_NE(d.at("browse").find("Fagus sylvatica"), std::string::npos) << d.at("browse");
  // VEG__002 is excluded, which leaves 2 relevés; of the 4 species rows, Fagus is excluded in the
  // browse and Carex occurs only in the excluded relevé, which leaves 2 rows.
  EXPECT_NE(d.at("menu").find("         2 Aufnahmen,    (1 exkludiert)"), std::string::npos) << d.at("menu");
  EXPECT_NE(d.at("menu").find("         2 Zeilen  (Arten"), std::string::npos) << d.at("menu");
  EXPECT_NE(d.at("title").find("Bez"), std::string::npos) << d.at("title");
  EXPECT_NE(d.at("written").find("Ausgabedatei:"), std::string::npos) << d.at("written");

  const std::string crlf = "\r\n";
  // The data lines hold a relevé number and then pairs of species index and value: VEG__001 gives
  // Bromus (2a) 5.00 and Salvia (+) 2.00, and VEG__003 gives species 2 (Salvia, r) 1.00 before
  // species 1 (Bromus, 1) 3.00, which is line-number order and not stored order; "00000" ends the
  // data, and 8-character species codes and relevé codes follow.
  const std::string expected = "Testwiesen" + std::string(40, ' ') + crlf +
                               "(I3,1X,7(1X,I3,1X,F5.2))" + std::string(45, ' ') + "7" + crlf +
                               "  1    1  5.00   2  2.00" + crlf +
                               "  2    2  1.00   1  3.00" + crlf +
                               "00000" + crlf +
                               "BromerecSalvprat" + crlf +
                               "VEG__001VEG__003" + crlf + "\x1a";
  EXPECT_EQ(read_file(in_work("AUFNLIST.CEP")), expected);

  const std::string table = read_file(in_work("TABELLE1.TXT"));
  // Cuts the table after the second CRLF: the inner find skips past the first CRLF, and the final
  // +2 keeps the second CRLF in the compared text.
  EXPECT_EQ(table.substr(0, table.find(crlf, table.find(crlf) + 2) + 2),
            "VEG.O5O Testwiesen" + crlf + "1 Aufnahmen wurden exkludiert, erstellt am 1998.03.05 14:07:09" + crlf);
  // Bromus keeps its layer F, shown as K, with 2 and 100 for its two occurrences in the two
  // included relevés; its cells are "2a2" (cover 2a with its DECK_SOZ value 2 appended) and "1".
  EXPECT_NE(table.find("Bromus erectus\tF\tK\tBromerec\t2\t100\tV\t0\t2a2\t1" + crlf), std::string::npos) << table;
  EXPECT_EQ(table.find("Fagus"), std::string::npos);
  // The transposed table has one row per included relevé and one column per exported species code.
  EXPECT_EQ(read_file(in_work("TRANSTAB.TXT")),
            "ARTNAME\tBromerec\tSalvprat" + crlf + "VEG__001\t2a2\t+" + crlf + "VEG__003\t1\tr" + crlf + "\x1a");

  // R's vegan reads the Cornell file: included relevés by exported rows
  // with the transformed values.
  const std::string out = root() + "/vegan.csv";
  // Runs R with its output thrown away, so only the exit status and the CSV written by read.cep
  // are checked; LC_ALL=C fixes the locale R reads and writes in.
  const std::string cmd = "LC_ALL=C Rscript -e 'suppressMessages(library(vegan)); m <- read.cep(\"" +
                          in_work("AUFNLIST.CEP") + "\"); write.csv(m, \"" + out + "\", quote=FALSE)' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "R with vegan is needed (make test installs r-cran-vegan)";
  // These are the same values as the Cornell data pairs: VEG__001 has 5 and 2, and VEG__003 has 3
  // for Bromus and 1 for Salvia.
  EXPECT_EQ(read_file(out), ",Bromerec,Salvprat\nVEG__001,5,2\nVEG__003,3,1\n");
}

// The preparation step: the order switch, the U limits in the species
// browse, renumbering afterwards.
TEST_F(ExportTest, PreparationOrderAndConstancyLimits) {
  make_meadow();
  // The file set is opened without the program's list screens, and MAKEO5T is called directly
  // inside the key driver.
  open_file_set("VEG.O5O");
  // The keys switch the row order to the next choice, then open the limits with u and type 2 and
  // 0; with ">= 2 or <= 0", Bromus and Salvia (constancy 2) and Carex (0, found only in the
  // excluded relevé) are excluded, and only Fagus (1) is left.
  ScriptDriver keys("{Up}{Up}{Enter}{Dump:order}{Down}{Enter}u{Dump:limits}2{Enter}0{Enter}{Esc}{Dump:after}{Enter}");
  ASSERT_TRUE(keys.run([] { exports::MAKEO5T(); }));
  const auto& d = keys.dumps();
  EXPECT_NE(d.at("order").find("Sortierung Zeilen: Arten alphabetisch"), std::string::npos) << d.at("order");
  // The limits screen is dumped before anything is typed, so it shows the preset values 99999 and
  // 0.
  EXPECT_NE(d.at("limits").find(" Alle Arten exkludieren mit Stetigkeit >=  99999"), std::string::npos)
      << d.at("limits");
  EXPECT_NE(d.at("limits").find(" und Stetigkeit <=      0"), std::string::npos) << d.at("limits");
  EXPECT_NE(d.at("after").find("         1 Zeilen  (Arten"), std::string::npos) << d.at("after");
  const exports::RawTable& t = exports::raw_table();
  EXPECT_EQ(t.current_order(), exports::RowOrder::kAlphabetical);
  EXPECT_EQ(t.counters().ANZART, 1);
  // Renumbering gives the one remaining row TEMPORD 1 and leaves 0 on every excluded row.
  for (size_t r = 0; r < t.row_count(); ++r) {
    const bool fagus = t.row(r).ARTNAME == "Fagus sylvatica";
    EXPECT_EQ(t.row(r).SELEKTIERT, fagus ? ' ' : 'x') << t.row(r).ARTNAME;
    EXPECT_EQ(t.row(r).TEMPORD, fagus ? 1 : 0) << t.row(r).ARTNAME;
  }
}

// The header-data variant: the preset marks, one field unmarked with X,
// the file's first lines.
TEST_F(ExportTest, CornellHeaderData) {
  make_meadow();
  open_file_set("VEG.O5O");
  store::Area& h = db().area(fileset::kAreaReleve);
  h.go_top();
  // Only the first relevé gets a date and an altitude, so its data line can be checked column by
  // column.
  h.replace("DATUM", "1998.03.05");
  h.replace("HOEHE", " 420");
  exports::RawTableHooks hooks;
  // EXPCORNELL reads the shared raw table, so it is built here with the default hooks.
  exports::raw_table() = exports::read_raw_table(hooks);
  ScriptDriver keys("{Down}{Down}{Down}{Enter}{Enter}{Dump:fields}x{Enter}{Dump:done}{Enter}{Esc}");
  ASSERT_TRUE(keys.run([] { exports::EXPCORNELL(); }));
  EXPECT_NE(keys.dumps().at("fields").find("Die mit 'x' markierten Kopfdaten werden NICHT exportiert"),
            std::string::npos);
  EXPECT_NE(keys.dumps().at("done").find("Diese Datei MUSS noch HÄNDISCH NACHBEARBEITET werden!!"),
            std::string::npos) << keys.dumps().at("done");
  const std::string file = read_file(in_work("KOPFDAT.CCF"));
  std::vector<std::string> lines;
  // Splits on CRLF; the trailing 0x1a byte has no CRLF after it, so it is not one of the lines.
  for (size_t pos = 0, e; (e = file.find("\r\n", pos)) != std::string::npos; pos = e + 2)
    lines.push_back(file.substr(pos, e - pos));
  ASSERT_GE(lines.size(), 8u) << file;
  EXPECT_EQ(lines[0], "Testwiesen" + std::string(40, ' ') +
                          "DATUM,MTB,LAENGE,BREITE,HOEHE,EXPO,NEIGUNG,FLAECHE,DECKGES,DECKBS,DECKSS,DECKKS,"
                          "DECKMS,HOEHEBS,HOEHESS,HOEHEKS");
  EXPECT_EQ(lines[1], "(I3,1X,A10,A8,F  9.5,F  9.5,I4,A3,I2,I5,I3,I3,I3,I3,I3,F  4.1,F  4.1,I3)");
  EXPECT_EQ(lines[2], "   16");
  // The relevé number I3, one space, DATUM as A10, 26 blanks for the empty MTB (A8) and the two
  // F9.5 fields (8+9+9), then HOEHE as I4 " 420": 3+1+10+26+4 = 44 characters.
  EXPECT_EQ(lines[3].substr(0, 44), "  1 1998.03.05" + std::string(26, ' ') + " 420");
  // lines[4] is the data line of VEG__003; "00000" ends the data block.
  EXPECT_EQ(lines[5], "00000");
  EXPECT_EQ(lines[6].substr(0, 24), "DATUM   MTB     LAENGE  ");
  EXPECT_EQ(lines.back(), "VEG__001VEG__003");
  EXPECT_EQ(file.back(), '\x1a');
  // The marks stay in the header-definition table.
  store::Area& k = db().area(fileset::kAreaHeaderDef);
  // FIELD_NAME is stored padded to 10 characters, so the comparison has to include the blanks.
  ASSERT_TRUE(k.scan([](const store::Area& a) { return a.get("FIELD_NAME") == "ORT       "; }));
  EXPECT_EQ(k.get("SELEKTIERT"), "x");
}

// The raw table read from the tables: deleted records, free lines and
// lower-case relevé codes in the data, lines in line-number order, a
// relevé's line stored after the next relevé's.
TEST_F(ExportTest, RawTableFromTheTables) {
  make_set({{"VEG__001"}, {"VEG__002", " ", true}, {"VEG__003"}},
           {{"veg__001", 2, "F", "1", "Poa annua"},
            {"VEG__001", 1, "F", "2b", "Poa annua", "", true},
            {"########", 0, "F", "5", "Poa annua"},
            {"VEG__002", 1, "F", "5", "Poa annua"},
            {"VEG__001", 1, "G", "+", "Poa annua"},
            {"VEG__003", 1, "F", "3", "Carex flacca"},
            {"VEG__001", 3, "F", "+", "Carex flacca"}},
           {{"Poa annua", "Poa_annu"}, {"Carex flacca", "Carefla_"}});
  open_file_set("VEG.O5O");
  exports::RawTableHooks hooks;
  hooks.species_code = [](const std::string& name) { return exports::SPCODEFUNC(name); };
  const exports::RawTable t = exports::read_raw_table(hooks);
  // Two relevés remain once VEG__002 is deleted; the three rows are Poa in F, Poa in G and Carex
  // in F, so a row is a species in one layer.
  EXPECT_EQ(t.counters().ANZAUFG, 2);
  EXPECT_EQ(t.counters().ANZAUF, 2);
  EXPECT_EQ(t.counters().ANZART, 3);
  ASSERT_EQ(t.entries(0).size(), 3u);
  EXPECT_EQ(t.row(t.entries(0)[0].row).STR, 'G');  // line 1 first
  // The cover comes back padded to four characters.
  EXPECT_EQ(t.entries(0)[1].cover(), "1   ");
  EXPECT_EQ(t.row(t.entries(0)[1].row).SPCODE1, "Poa_annu");
  EXPECT_EQ(t.row(t.entries(0)[2].row).ARTNAME, "Carex flacca");
  ASSERT_EQ(t.entries(1).size(), 1u);
  // Carex in F is one row shared by VEG__001 and VEG__003, so its STET is 2.
  EXPECT_EQ(t.entries(1)[0].row, t.entries(0)[2].row);
  EXPECT_EQ(t.row(t.entries(1)[0].row).STET, 2);
}

TEST_F(ExportTest, OutputFileCheckMessages) {
  reset_state();
  frame::S5INI();
  { std::ofstream(in_work("OLD.TXT")) << "alt"; }
  // keys answers the screen; row is the screen row of the expected message, and -1 means no
  // message is expected and no screen is dumped.
  struct Case {
    const char* what;
    std::string name, path, keys;
    bool result;
    int row;
    std::string message;  // at (row, 22), UTF-8
  } cases[] = {
      {"invalid name", "A*B.TXT", "", "{Dump:m}{Enter}", false, 10, "Ungültiger Dateiname: 'A*B.TXT'"},
      {"name with a directory part", "X\\Y.TXT", "", "{Dump:m}{Enter}", false, 10, "Ungültiger Dateiname: 'X\\Y.TXT'"},
      {"exists, Nein", "OLD.TXT", "", "{Dump:m}{Down}{Enter}", false, 11, "Bestehende Datei überschreiben?"},
      {"cannot be created", "NEW.TXT", "C:\\nirgends\\wo", "{Dump:m}{Enter}", false, 10,
       "Datei kann nicht erstellt werden!"},
      {"blank name", "        ", "", "", false, -1, ""},
      {"new file", "NEU.CEP", "", "", true, -1, ""},
  };
  for (const Case& c : cases) {
    ScriptDriver keys(c.keys);
    bool result = true;
    // Each case starts with 13 recorded as the last key, so a key from an earlier case does not
    // reach the next one.
    ui::keyboard().set_last_key(13);
    ASSERT_TRUE(keys.run([&] { result = exports::OUTFILTEST(0, 0, c.name, c.path); })) << c.what;
    EXPECT_EQ(result, c.result) << c.what;
    if (c.row >= 0) {
      ASSERT_TRUE(keys.dumps().count("m")) << c.what;
      std::istringstream dump(keys.dumps().at("m"));
      std::string line;
      for (int r = 0; r <= c.row; ++r) std::getline(dump, line);
      EXPECT_NE(line.find(c.message), std::string::npos) << c.what << "\n" << keys.dumps().at("m");
    }
  }
  EXPECT_EQ(read_file(in_work("OLD.TXT")), "alt");  // "Nein" left it alone
  // The check itself leaves a new file, holding two 0x1a bytes.
  EXPECT_EQ(read_file(in_work("NEU.CEP")), "\x1a\x1a");
  EXPECT_FALSE(exists(in_work("NEW.TXT")));

  // A single Enter gives the default answer to the overwrite question; the lower-case "old.txt"
  // finds OLD.TXT, which is then emptied.
  ScriptDriver yes("{Enter}");
  bool result = false;
  ASSERT_TRUE(yes.run([&] { result = exports::OUTFILTEST(0, 0, "old.txt", ""); }));
  EXPECT_TRUE(result);
  EXPECT_EQ(read_file(in_work("OLD.TXT")), "");
  // Name and path are trimmed and joined with a backslash; a path ending in a drive colon is
  // joined with no backslash, as in "D:X.CEP".
  EXPECT_EQ(frame::output_file_name("X.CEP  ", " D:\\DATEN "), "D:\\DATEN\\X.CEP");
  EXPECT_EQ(frame::output_file_name("X.CEP", "D:"), "D:X.CEP");
}

// A species without code anywhere: the dialog proposes one, a blank becomes
// "_", a code clashing in seven characters with another species is refused
// with that species' name.
TEST_F(ExportTest, MissingCodeDialog) {
  // Xyla testa has an empty code in the species table; Xyla other holds XYLAOTH_, which the typed
  // code runs into.
  make_set({{"VEG__001"}},
           {{"VEG__001", 1, "F", "1", "Xyla testa"}, {"VEG__001", 2, "F", "1", "Xyla other"}},
           {{"Xyla testa", ""}, {"Xyla other", "XYLAOTH_"}});
  open_file_set("VEG.O5O");
  // The dialog proposes "Xylatest", and Ctrl+Y clears it; "xylaothx" is refused because its first
  // seven characters match XYLAOTH_ in upper case; Home and "Xyla tes" then overwrite the field,
  // and the blank is stored as "_".
  ScriptDriver keys("{Dump:asked}{Ctrl+Y}xylaothx{Enter}{Dump:clash}{Home}Xyla tes{Enter}");
  std::string code;
  ASSERT_TRUE(keys.run([&] { code = exports::SPCODEFUNC("Xyla testa"); }));
  EXPECT_EQ(code, "Xyla_tes");
  ASSERT_TRUE(keys.dumps().count("clash"));
  EXPECT_NE(keys.dumps().at("asked").find("Bitte Code für folgende Art festlegen:"), std::string::npos);
  EXPECT_NE(keys.dumps().at("asked").find("Xylatest"), std::string::npos) << keys.dumps().at("asked");
  EXPECT_NE(keys.dumps().at("clash").find("Code 'Xylaothx' wird bereits verwendet für"), std::string::npos)
      << keys.dumps().at("clash");
  EXPECT_NE(keys.dumps().at("clash").find("Xyla other"), std::string::npos);
  store::Area& a = db().area(fileset::kAreaInternal);
  // The code is stored in the internal area under the upper-cased species name.
  ASSERT_TRUE(a.seek("XYLA TESTA"));
  EXPECT_EQ(a.get("SPCODE1"), "Xyla_tes");
  // Found in the internal list now: no dialog.
  ScriptDriver none("");
  // The lower-case name finds the stored entry, so the empty script is enough.
  ASSERT_TRUE(none.run([&] { code = exports::SPCODEFUNC("xyla testa"); }));
  EXPECT_EQ(code, "Xyla_tes");
}

// The order import from its screen on the dune listing: a file set whose
// labels are those of the Cornell file TWINSPAN read.
TEST_F(ExportTest, TwinspanOrderImportOfTheDuneListing) {
  const std::string fixtures = std::string(ORVEX_SOURCE_DIR) + "/../shared/fixtures/twinspan/";
  const std::string cep = read_file(fixtures + "dune.cep");
  std::string joined;
  {
    // Takes the labels that follow the "00000" line, skips that line and joins the rest with CRs
    // removed: 30 species labels of 8 characters, then relevé labels from offset 240.
    std::istringstream in(cep.substr(cep.find("00000")));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      while (!line.empty() && (line.back() == '\r')) line.pop_back();
      joined += line;
    }
  }
  std::vector<Releve> releves;
  std::vector<Line> lines;
  std::vector<Species> species;
  // Each species gets one line in the first relevé, so all 30 are rows of the raw table.
  for (int s = 0; s < 30; ++s) {
    const std::string label = joined.substr(static_cast<size_t>(s) * 8, 8);
    species.push_back({label, label});
    lines.push_back({joined.substr(240, 8), s + 1, "F", "1", label});
  }
  for (int r = 0; r < 20; ++r) releves.push_back({joined.substr(240 + static_cast<size_t>(r) * 8, 8)});
  // A relevé that is not in the TWINSPAN file; it is expected to get SORTORD -1.
  releves.push_back({"EXTRA001", "x"});
  make_set(releves, lines, species);
  // The copy in the work directory is the file the pick screen lists.
  fs::copy_file(fixtures + "dune.TWI", in_work("dune.TWI"));
  open_file_set("VEG.O5O");
  exports::RawTableHooks hooks;
  hooks.species_code = [](const std::string& name) { return exports::SPCODEFUNC(name); };
  // Every layer is mapped to 'k'.
  hooks.user_layer = [](char) { return 'k'; };
  exports::raw_table() = exports::read_raw_table(hooks);

  ScriptDriver keys("{Dump:pick}{Enter}{Dump:done}{Enter}");
  ASSERT_TRUE(keys.run([] { exports::IMPORTTWI(); }));
  EXPECT_NE(keys.dumps().at("pick").find("dune.TWI"), std::string::npos) << keys.dumps().at("pick");
  EXPECT_NE(keys.dumps().at("done").find("Protokolldatei: "), std::string::npos) << keys.dumps().at("done");

  // The order of the independent reader.
  std::istringstream order(read_file(fixtures + "dune.order.csv"));
  std::string line;
  std::getline(order, line);
  std::vector<std::string> sp, sa;
  while (std::getline(order, line)) {
    // Takes the last quoted field of the line: from after the final `,"` up to the closing quote.
    const std::string name = line.substr(line.rfind(",\"") + 2, line.size() - line.rfind(",\"") - 3);
    (line.rfind("species", 0) == 0 ? sp : sa).push_back(name);
  }
  const exports::RawTable& t = exports::raw_table();
  for (size_t p = 0; p < sp.size(); ++p) {
    // The order file's species name has a separator at position 4; characters 0-3 and 5-8 give the
    // 8-character label, so "abcd.efgh" becomes "abcdefgh".
    const std::string code = sp[p].substr(0, 4) + sp[p].substr(5, 4);
    bool found = false;
    for (size_t r = 0; r < t.row_count(); ++r)
      if (t.species_label(r) == code) {
        // A species' TWINORD is its 1-based position in the reader's species order.
        EXPECT_EQ(t.row(r).TWINORD, static_cast<long>(p + 1)) << code;
        found = true;
      }
    EXPECT_TRUE(found) << code;
  }
  store::Area& h = db().area(fileset::kAreaReleve);
  std::vector<std::string> sortord;
  for (h.go_top(); !h.eof(); h.skip(1)) sortord.push_back(h.get("ORIG_AUFNR") + "=" + std::to_string(static_cast<long>(h.get_number("SORTORD"))));
  for (size_t p = 0; p < sa.size(); ++p) {
    std::string code = sa[p];
    // ORIG_AUFNR comes back as 8 characters, so the label is padded with blanks before it is
    // compared.
    code.resize(8, ' ');
    EXPECT_NE(std::find(sortord.begin(), sortord.end(), code + "=" + std::to_string(p + 1)), sortord.end()) << code;
  }
  EXPECT_EQ(sortord.back(), "EXTRA001=-1");

  const std::string protocol = read_file(in_work("TWI-O5.TXT"));
  // The two header lines are 31+2 and 28+2 characters, which makes 63.
  EXPECT_EQ(protocol.substr(0, 63),
            "Art-Code   TWINSPAN-   Sortier-\r\n           Nummer      folge\r\n" + std::string());
  // Each protocol line starts with the species code, followed by five blanks.
  EXPECT_NE(protocol.find(sp[0] + "     " ), std::string::npos);
  EXPECT_EQ(protocol.back(), '\x1a');
}

}  // namespace
}  // namespace orvex
