// The matrix imports, driven by keys: dBase tables from three writers, and
// delimited text, the real dune meadow data among it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <tuple>

#include "import/import_fixture.h"
#include "support/files.h"

namespace orvex {
namespace {

using testsupport::ImportFixture;
using testsupport::ReleveRow;
using testsupport::ScriptDriver;
using testsupport::StoredLine;
using testsupport::TableRows;

std::vector<store::FieldSpec> matrix_fields(int columns) {
  std::vector<store::FieldSpec> f = {{"ARTNAME", 'C', 50, 0}, {"STR", 'C', 1, 0}};
  for (int i = 1; i <= columns; ++i) f.push_back({"A" + std::to_string(i), 'C', 10, 0});
  return f;
}

std::string fixture(const std::string& name) {
  return std::string(ORVEX_SOURCE_DIR) + "/../shared/fixtures/dune/" + name;
}

using testsupport::read_file;

class MatrixImportTest : public ImportFixture {};

// Headers 1, 2, 3 and an empty fourth: three relevés A1..A3 with their
// code as title; "." and blank cells give no line, a column without any
// present cell still gives a relevé.
TEST_F(MatrixImportTest, DbaseMatrixFromEveryWriter) {
  const TableRows rows = {{"", "", "1", "2", "3", "", "5"},
                          {"Lamium album", "F", "+", ".", "", "9", "1"},
                          {"Urtica dioica", "F", " 1", "", " . ", "7", "1"},
                          {"Poa annua", "", "", "3", "", "1", "1"}};
  for (Writer w : {Writer::kEngine, Writer::kPythonDbf, Writer::kSloppy}) {
    SCOPED_TRACE(writer_name(w));
    make_target();
    write_table(w, in_work("MATRIX.DBF"), matrix_fields(5), rows);
    ASSERT_TRUE(run_keys("{Dump:explain}{Enter}{Dump:columns}{Enter}", [] { import::IMPORTDBF(); }))
        << ScriptDriver::dump();
    EXPECT_TRUE(shows(dump("explain"), "Importierte Datei muß folgende Struktur haben:"));
    EXPECT_TRUE(shows(dump("explain"), "   Lamium album  F   +  r  2  r"));
    EXPECT_TRUE(shows(dump("explain"), "MATRIX.DBF"));
    EXPECT_TRUE(shows(dump("columns"), "Überprüfen Sie, ob die Spalteneinteilung korrekt ist (Handbuch!)"));
    const std::vector<ReleveRow> want = {{"PROJA001", "PROJA001 Titel PROJA001", "", 2},
                                         {"PROJB002", "PROJB002 Titel PROJB002", "", 1},
                                         {"A1", "A1", "", 2},
                                         {"A2", "A2", "", 1},
                                         {"A3", "A3", "", 0}};
    EXPECT_EQ(releve_rows(), want);
    const std::vector<StoredLine> lines = visible_lines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[4], (StoredLine{"A1", 1, "Lamium album", "F", "+"}));
    EXPECT_EQ(lines[5], (StoredLine{"A1", 2, "Urtica dioica", "F", "1"}));
    EXPECT_EQ(lines[6], (StoredLine{"A2", 1, "Poa annua", "", "3"}));
    EXPECT_FALSE(frame::db().area(fileset::kAreaScratch).used());
    EXPECT_EQ(outside_reader_problems(), "");
  }
}

// Every stop before the transfer leaves the file set as it was; the codes
// the set cannot hold are named with their column.
TEST_F(MatrixImportTest, StopsChangeNothing) {
  struct Case {
    const char* what;
    TableRows rows;
    std::vector<std::string> codes;  // the set's codes besides PROJA001, PROJB002
    std::string keys;
    std::vector<std::string> shown;
  };
  const std::vector<std::string> f2 = {"Poa annua", "F", "1", "2"};
  const std::string go = "{Enter}{Enter}{Dump:stop}{Enter}";
  const std::vector<Case> cases = {
      {"layer f", {{"", "", "1", "2"}, f2, {"Urtica dioica", "f", "1", ""}, {"X", "Q", "1", ""}}, {}, go,
       {"Ungültiger Schichtcode: 'f' bei Zeile          3 Urtica dioica",
        "Import wird nicht durchgeführt"}},
      {"A12 blocks a column headed 1", {{"", "", "1", "2"}, f2}, {"A12"}, go,
       {"A1 kommt mehrfach vor!", "Aufnahmenummern nicht eindeutig, Import nicht möglich!!"}},
      {"Esc in the column check", {{"", "", "1", "2"}, f2}, {}, "{Enter}{Dump:stop}{Esc}",
       {"Import abbrechen mit Esc        Weiter mit ◄┘", "Poa annua"}},
      {"two columns with one header value", {{"", "", "1", " 1"}, f2}, {}, go,
       {"A1 kommt mehrfach vor! (Spalten A1 und A2)"}},
      {"two values alike in eight characters", {{"", "", "12345678", "123456789"}, f2}, {}, go,
       {"A1234567 kommt mehrfach vor! (Spalten A1 und A2)"}},
      {"characters breaking the code rules", {{"", "", "12.5", "Plot 3"}, f2}, {}, go,
       {"A12.5 ist als Aufnahmenummer ungültig (Spalte A1)",
        "APlot 3 ist als Aufnahmenummer ungültig (Spalte A2)",
        "Aufnahmenummern ungültig (erlaubt: A-Z, 0-9, _), Import nicht möglich!!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_target(c.codes);
    write_table(Writer::kEngine, in_work("MATRIX.DBF"), matrix_fields(2), c.rows);
    const auto before = snapshot();
    ASSERT_TRUE(run_keys(c.keys, [] { import::IMPORTDBF(); })) << ScriptDriver::dump();
    for (const std::string& t : c.shown) EXPECT_TRUE(shows(dump("stop"), t)) << t << "\n" << dump("stop");
    EXPECT_FALSE(frame::db().area(fileset::kAreaScratch).used());
    frame::db().close_all();
    EXPECT_TRUE(snapshot() == before);
  }
}

// The dune meadow data through the delimited-text path, as given (comma,
// LF) and saved again with semicolons, CR LF and a byte-order mark: 20
// relevés A1..A20 with the 197 lines of the long table.  The first run
// makes CSV-O4.DBF, the second reuses it.
TEST_F(MatrixImportTest, DuneMeadowsThroughTheCsvPath) {
  const std::string comma = read_file(fixture("dune_matrix.csv"));
  ASSERT_FALSE(comma.empty());
  std::string semicolon = "\xEF\xBB\xBF";
  for (char ch : comma) {
    if (ch == ',') semicolon += ';';
    else if (ch == '\n') semicolon += "\r\n";
    else semicolon += ch;
  }
  // site, species, value of the long table.
  std::vector<std::tuple<std::string, std::string, std::string>> want;
  {
    std::istringstream in(read_file(fixture("dune_long.csv")));
    std::string l;
    std::getline(in, l);
    while (std::getline(in, l)) {
      const std::size_t a = l.find(','), b = l.rfind(',');
      std::string name = l.substr(a + 1, b - a - 1);
      name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
      want.emplace_back("A" + l.substr(0, a), name, l.substr(b + 1));
    }
    std::sort(want.begin(), want.end());
  }
  ASSERT_EQ(want.size(), 197u);

  for (const std::string* text : std::vector<const std::string*>{&comma, &semicolon}) {
    SCOPED_TRACE(text == &comma ? "comma" : "semicolon, CR LF, byte-order mark");
    make_target();
    std::ofstream(in_work("dune.csv"), std::ios::binary) << *text;
    const bool had_work_table = exists(in_work("CSV-O4.DBF"));
    ASSERT_TRUE(run_keys("d{Enter}{Enter}", [] { import::IMPORTCSV(); })) << ScriptDriver::dump();
    EXPECT_EQ(had_work_table, text != &comma);
    const std::vector<ReleveRow> releves = releve_rows();
    ASSERT_EQ(releves.size(), 22u);
    for (int i = 1; i <= 20; ++i) EXPECT_EQ(releves[static_cast<std::size_t>(i + 1)].code, "A" + std::to_string(i));
    std::vector<std::tuple<std::string, std::string, std::string>> got;
    for (const StoredLine& l : visible_lines()) {
      if (l.code.empty() || l.code[0] != 'A') continue;  // the set's own and free lines
      EXPECT_EQ(l.layer, "F");
      got.emplace_back(l.code, l.name, l.cover);
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    int lines = 0;
    for (std::size_t i = 2; i < releves.size(); ++i) lines += releves[i].lines;
    EXPECT_EQ(lines, 197);
    std::filesystem::remove(in_work("dune.csv"));
  }
}

}  // namespace
}  // namespace orvex
