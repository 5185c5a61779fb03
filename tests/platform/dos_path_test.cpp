/*
 * Tests how DOS names become host paths. resolve matches each step case-insensitively against what
 * exists, reports a DOS error code for the first missing part, and keeps the given spelling for
 * the missing rest. resolve_path returns only the host path of that result, resolve_for_create
 * serves names of new files, and dos_name_of goes back from a host path to a DOS spelling.
 * split_dos_name and valid_dos_file_name work on the text alone. The fixture sets the drive
 * mapping and the current directory anew before each test.
 */
#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/drives.h"
#include "temp_tree.h"

namespace orvex::platform {
namespace {

// C: is the tree itself, A: and D: directories inside it, B: a drive whose
// directory is missing; the current directory of C: is \Daten.
class DosPathTest : public testing::TempTree {
 protected:
  void SetUp() override {
    TempTree::SetUp();
    mkdir("Daten/Sub");
    write("Daten/proj.O5O");
    mkdir("case");
    write("case/o5O.O5Y");
    write("case/ABC.txt");
    write("case/abc.TXT");
    write("case/abc.txt");
    mkdir("drvA");
    write("drvA/NAME.O5D");
    mkdir("drvD/veg");
    write("Daten/Übung.txt");
    // A: and D: lie inside C:'s tree, so the same files are reachable under two drives.
    init_drives("C=" + host("") + ";A=" + host("drvA") + ";B=" + host("nofloppy") +
                    ";D=" + host("drvD"),
                host("Daten"));
  }
};

TEST_F(DosPathTest, ResolvesDosNames) {
  struct Case {
    const char* dos;
    const char* host_rel;  // below the tree
    int error;
  };
  // Doubled separators collapse, and a drive letter with no separator uses that drive's current
  // directory. Among the case variants, ABC.txt wins for Abc.Txt because upper-case A sorts before
  // lower-case a. After a missing directory, .. is not folded away, so the literal path is kept. A
  // drive that is not ready still yields a host path below its directory.
  const Case cases[] = {
      {"proj.o5o", "Daten/proj.O5O", 0},
      {"PROJ.O5O", "Daten/proj.O5O", 0},
      {"C:\\DATEN\\PROJ.O5O", "Daten/proj.O5O", 0},
      {"c:/daten/Proj.o5o", "Daten/proj.O5O", 0},
      {"C:PROJ.O5O", "Daten/proj.O5O", 0},
      {"..\\CASE\\O5O.O5Y", "case/o5O.O5Y", 0},
      {".\\SUB\\..\\proj.o5o", "Daten/proj.O5O", 0},
      {"\\\\case\\\\o5o.o5y", "case/o5O.O5Y", 0},
      // Several names differ only in case: the exact one, else the first in
      // byte order.
      {"\\case\\abc.txt", "case/abc.txt", 0},
      {"\\case\\abc.TXT", "case/abc.TXT", 0},
      {"\\case\\Abc.Txt", "case/ABC.txt", 0},
      // Missing steps keep the spelling given.
      {"sub\\New.DBF", "Daten/Sub/New.DBF", kDosFileNotFound},
      {"NoSuch\\X.DBF", "Daten/NoSuch/X.DBF", kDosPathNotFound},
      {"proj.o5o\\X.DBF", "Daten/proj.O5O/X.DBF", kDosPathNotFound},
      {"NoSuch\\..\\proj.o5o", "Daten/NoSuch/../proj.o5o", kDosPathNotFound},
      // Trailing dots are dropped; ".." stops at the drive's root.
      {"MULVAIMP.", "Daten/MULVAIMP", kDosFileNotFound},
      {"\\..\\..\\DATEN", "Daten", 0},
      {"", "Daten", 0},
      {"\\", "", 0},
      {"A:NAME.O5D", "drvA/NAME.O5D", 0},
      {"a:\\name.o5d", "drvA/NAME.O5D", 0},
      {"D:", "drvD", 0},
      {"d:VEG\\", "drvD/veg", 0},
      {"B:X.DBF", "nofloppy/X.DBF", kDosDriveNotReady},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    ResolvedPath r = resolve(c.dos);
    EXPECT_EQ(r.host, host(c.host_rel));
    EXPECT_EQ(r.error, c.error);
    // resolve_path must give the same host path even when resolve reports an error.
    EXPECT_EQ(resolve_path(c.dos), r.host);
  }
}

TEST_F(DosPathTest, CodePage437NamesMeetUtf8HostNames) {
  // The code page 437 name is matched against the UTF-8 host name, with the umlaut folded in case
  // as well.
  ResolvedPath r = resolve(cp437::lit("übung.TXT"));
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.host, host("Daten/Übung.txt"));
  // A new name is written to the host in UTF-8.
  EXPECT_EQ(resolve_for_create(cp437::lit("Grün.DBF")), host("Daten/Grün.DBF"));
}

TEST_F(DosPathTest, NewFilesKeepTheSpellingGivenButReuseAnExistingName) {
  EXPECT_EQ(resolve_for_create("SUB\\NeuDat.O5O"), host("Daten/Sub/NeuDat.O5O"));
  // PROJ.o5o matches the existing proj.O5O, so the existing spelling is reused instead of creating
  // a second file.
  EXPECT_EQ(resolve_for_create("PROJ.o5o"), host("Daten/proj.O5O"));
}

TEST_F(DosPathTest, HostPathsStandAsTheyAre) {
  // An absolute host path bypasses the drive table, with drive 0, and is matched exactly with no
  // case folding.
  ResolvedPath r = resolve(host("case/ABC.txt"));
  EXPECT_EQ(r.host, host("case/ABC.txt"));
  EXPECT_EQ(r.drive, 0);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(resolve(host("case/Abc.txt")).error, kDosFileNotFound);
  EXPECT_EQ(resolve(host("nosuch/Abc.txt")).error, kDosPathNotFound);
}

TEST_F(DosPathTest, UnmappedDriveResolvesWhereNothingCanBeCreated) {
  ResolvedPath r = resolve("Q:\\DATEN\\X.DBF");
  EXPECT_EQ(r.error, kDosInvalidDrive);
  // /dev/null is not a directory, so nothing can be created below the returned path.
  EXPECT_EQ(r.host.rfind("/dev/null/", 0), 0u) << r.host;
  EXPECT_EQ(resolve("Q:X.DBF").host.rfind("/dev/null/", 0), 0u);
}

TEST_F(DosPathTest, SplitsNamesAfterTheLastSeparatorOrDrive) {
  struct Case {
    const char* name;
    const char* dir;
    const char* last;
  };
  // The split falls after the last backslash, slash or drive colon, so a bare drive gives an empty
  // name.
  const Case cases[] = {
      {"C:\\TEMP\\*.TMP", "C:\\TEMP\\", "*.TMP"}, {"D:*.*", "D:", "*.*"},
      {"*.*", "", "*.*"},                         {"a/b\\c", "a/b\\", "c"},
      {"\\X", "\\", "X"},                         {"C:", "C:", ""},
  };
  for (const Case& c : cases) {
    DosNameParts p = split_dos_name(c.name);
    EXPECT_EQ(p.dir, c.dir) << c.name;
    EXPECT_EQ(p.name, c.last) << c.name;
  }
}

TEST_F(DosPathTest, HostPathsGetTheirDosSpellingOnTheDeepestDrive) {
  EXPECT_EQ(dos_name_of(host("Daten/proj.O5O")), "C:\\Daten\\proj.O5O");
  // drvA lies under C:'s root too, but A: maps it more deeply, so A: is chosen.
  EXPECT_EQ(dos_name_of(host("drvA/NAME.O5D")), "A:\\NAME.O5D");
  EXPECT_EQ(dos_name_of(host("drvD")), "D:\\");
  EXPECT_EQ(dos_name_of(host("")), "C:\\");
  // A path outside every drive comes back unchanged.
  EXPECT_EQ(dos_name_of("/elsewhere/x"), "/elsewhere/x");
  // The spelling resolves back to the same file.
  EXPECT_EQ(resolve_path(dos_name_of(host("case/o5O.O5Y"))), host("case/o5O.O5Y"));
}

TEST(ValidDosFileName, EightDotThreeWithoutReservedCharactersOrDevices) {
  struct Case {
    std::string name;
    bool valid;
  };
  // Base names take one to eight characters and extensions up to three, with at most one dot.
  // Blanks, tabs and the listed punctuation are refused, while $ ~ ! _ - and code page 437 letters
  // pass. CON and LPT1 are refused with or without an extension, whereas COM5 and NULL are
  // accepted.
  const Case cases[] = {
      {"PROJEKT1", true},   {"A", true},           {"NAME.O5O", true},
      {"NAME.", true},      {"A_B-C$~!", true},    {cp437::lit("GRÜN"), true},
      {"", false},          {".O5O", false},       {"NEUNZEICH", false},
      {"NAME.TOOL", false}, {"A.B.C", false},      {"MIT BLANK", false},
      {"A*", false},        {"A?", false},         {"A:B", false},
      {"A\\B", false},      {"A/B", false},        {"A+B", false},
      {"A,B", false},       {"A;B", false},        {"A=B", false},
      {"A[B]", false},      {"A|B", false},        {"A\"B", false},
      {"A<B>", false},      {std::string("A\tB"), false},
      {"CON", false},       {"con.txt", false},    {"LPT1", false},
      {"COM5", true},       {"NULL", true},
  };
  for (const Case& c : cases) EXPECT_EQ(valid_dos_file_name(c.name), c.valid) << c.name;
}

}  // namespace
}  // namespace orvex::platform
