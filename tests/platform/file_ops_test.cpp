/*
 * Tests the DOS-level file operations on a temporary tree: existence and stamp queries, copy,
 * delete, rename, and making and removing directories. Each name goes through the drive mapping
 * and case-insensitive resolution, and every failure is checked through the DOS error code left
 * for last_dos_error. The fixture maps C: to the tree with Daten as current directory, A: to a
 * directory created after the mapping, and B: to one never created. listing reads the host
 * directory directly, so leftovers and duplicate spellings show up.
 */
#include "platform/file_ops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/dos_error.h"
#include "platform/drives.h"
#include "temp_tree.h"

namespace orvex::platform {
namespace {

class FileOpsTest : public testing::TempTree {
 protected:
  void SetUp() override {
    TempTree::SetUp();
    mkdir("Daten/Sub");
    write("Daten/proj.O5O", "options table");
    write("Daten/Sub/Target.DBF", "old");
    init_drives("C=" + host("") + ";A=" + host("floppy") + ";B=" + host("nofloppy"),
                host("Daten"));
    // Created after init_drives, so A: counts as ready at the time it is used, not at the time it
    // is mapped.
    mkdir("floppy");
  }

  std::set<std::string> listing(const std::string& rel) const {
    std::set<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(host(rel))) {
      // Raw host names, so two spellings of one file would both appear.
      out.insert(e.path().filename().string());
    }
    return out;
  }
};

TEST_F(FileOpsTest, ExistenceAndStamps) {
  touch("Daten/proj.O5O", 1997, 5, 14, 9, 12, 45);
  EXPECT_TRUE(file_exists("PROJ.o5o"));
  // Wildcards are accepted, and any matching file counts.
  EXPECT_TRUE(file_exists("C:\\daten\\*.O5O"));
  EXPECT_FALSE(file_exists("*.xyz"));
  EXPECT_FALSE(file_exists("Sub"));  // a directory is no file
  EXPECT_FALSE(file_exists("nosuch.dbf"));
  // The failed check leaves file not found as the error code.
  EXPECT_EQ(last_dos_error(), kDosFileNotFound);
  EXPECT_TRUE(dir_exists("SUB"));
  EXPECT_TRUE(dir_exists("C:\\"));
  EXPECT_TRUE(dir_exists("A:"));
  // B: is mapped but its directory is missing.
  EXPECT_FALSE(dir_exists("B:"));
  EXPECT_FALSE(dir_exists("proj.o5o"));
  // 13 is the length of the text written in SetUp, options table.
  EXPECT_EQ(file_size("proj.o5o"), 13);
  EXPECT_EQ(file_size("nosuch"), -1);
  auto s = file_stamp("proj.o5o");
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(date_text(s->date), "1997.05.14");
  // Written with 45 seconds, it reads back as 44 in two-second units.
  EXPECT_EQ(time_text(*s), "09:12:44");
  EXPECT_FALSE(file_stamp("nosuch").has_value());
}

TEST_F(FileOpsTest, CopyKeepsDateAndReplacesTheTargetInAnyCase) {
  touch("Daten/proj.O5O", 2001, 2, 3, 4, 5, 6);
  ASSERT_TRUE(copy_file("PROJ.O5O", "A:NAME.O5O"));
  EXPECT_EQ(read("floppy/NAME.O5O"), "options table");
  // 04:05:06 has even seconds, so the copied stamp reads back exactly.
  EXPECT_EQ(time_text(*file_stamp("A:name.o5o")), "04:05:06");
  EXPECT_EQ(listing("floppy"), (std::set<std::string>{"NAME.O5O"}));  // no leftover temp

  // An existing target, named in another case, is replaced, not duplicated.
  ASSERT_TRUE(copy_file("proj.o5o", "sub\\TARGET.dbf"));
  EXPECT_EQ(read("Daten/Sub/Target.DBF"), "options table");
  // Only Target.DBF remains, because the copy wrote into the existing spelling instead of creating
  // TARGET.dbf.
  EXPECT_EQ(listing("Daten/Sub"), (std::set<std::string>{"Target.DBF"}));

  // Onto itself: nothing lost.
  EXPECT_TRUE(copy_file("proj.o5o", "C:\\DATEN\\PROJ.O5O"));
  // Copying a file onto itself keeps its content.
  EXPECT_EQ(read("Daten/proj.O5O"), "options table");
}

TEST_F(FileOpsTest, FailedCopiesLeaveNothingBehind) {
  struct Case {
    const char* from;
    const char* to;
    int error;
  };
  // A directory as source and an existing directory as target are both refused as access denied.
  const Case cases[] = {
      {"nosuch.dbf", "A:X.DBF", kDosFileNotFound},
      {"proj.o5o", "A:\\NODIR\\X.DBF", kDosPathNotFound},
      {"proj.o5o", "B:X.DBF", kDosDriveNotReady},
      {"proj.o5o", "Q:X.DBF", kDosInvalidDrive},
      {"Sub", "A:SUB", kDosAccessDenied},
      {"proj.o5o", "C:\\DATEN\\SUB", kDosAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    EXPECT_FALSE(copy_file(c.from, c.to));
    EXPECT_EQ(last_dos_error(), c.error);
  }
  // No failed copy may leave a partial or temporary file on A: or in Sub.
  EXPECT_TRUE(listing("floppy").empty());
  EXPECT_EQ(listing("Daten/Sub"), (std::set<std::string>{"Target.DBF"}));
}

TEST_F(FileOpsTest, DeleteByPatternSparesDirectoriesAndHiddenFiles) {
  mkdir("tmp/d.tmp");
  for (const char* f : {"tmp/a.tmp", "tmp/B.TMP", "tmp/c.txt", "tmp/.x.tmp"}) write(f);
  // a.tmp and B.TMP match. .x.tmp is hidden and d.tmp is a directory, so both are spared, giving
  // 2.
  EXPECT_EQ(delete_files("C:\\TMP\\*.tmp"), 2);
  EXPECT_EQ(listing("tmp"), (std::set<std::string>{"c.txt", ".x.tmp", "d.tmp"}));
  // When nothing is left to match the result is 0, not an error, while a missing directory gives
  // -1.
  EXPECT_EQ(delete_files("C:\\TMP\\*.tmp"), 0);
  EXPECT_EQ(delete_files("C:\\NOSUCH\\*.tmp"), -1);
  EXPECT_EQ(last_dos_error(), kDosPathNotFound);
}

TEST_F(FileOpsTest, DeleteOneFile) {
  EXPECT_TRUE(delete_file("sub\\target.dbf"));
  EXPECT_FALSE(exists("Daten/Sub/Target.DBF"));
  // A second delete finds nothing and reports file not found.
  EXPECT_FALSE(delete_file("sub\\target.dbf"));
  EXPECT_EQ(last_dos_error(), kDosFileNotFound);
  // Deleting a directory is refused, and the directory stays.
  EXPECT_FALSE(delete_file("SUB"));
  EXPECT_EQ(last_dos_error(), kDosAccessDenied);
  EXPECT_TRUE(exists("Daten/Sub"));
}

TEST_F(FileOpsTest, RenameNeverReplaces) {
  write("Daten/other.txt", "other");
  EXPECT_TRUE(rename_file("PROJ.O5O", "Neu.o5o"));
  EXPECT_EQ(read("Daten/Neu.o5o"), "options table");
  // OTHER.TXT matches the existing other.txt, so the rename is refused and both files keep their
  // content.
  EXPECT_FALSE(rename_file("neu.o5o", "OTHER.TXT"));
  EXPECT_EQ(last_dos_error(), kDosAccessDenied);
  EXPECT_EQ(read("Daten/other.txt"), "other");
  EXPECT_EQ(read("Daten/Neu.o5o"), "options table");
  // A change of case only is carried out.
  EXPECT_TRUE(rename_file("neu.o5o", "NEU.O5O"));
  // Only the case changed: there is no second file and nothing left behind.
  EXPECT_EQ(listing("Daten"), (std::set<std::string>{"NEU.O5O", "Sub", "other.txt"}));
  // A missing target directory gives path not found, and a missing source gives file not found.
  EXPECT_FALSE(rename_file("NEU.O5O", "NODIR\\X.O5O"));
  EXPECT_EQ(last_dos_error(), kDosPathNotFound);
  EXPECT_FALSE(rename_file("nosuch", "X"));
  EXPECT_EQ(last_dos_error(), kDosFileNotFound);
  // Moving into another directory of the same drive.
  EXPECT_TRUE(rename_file("other.txt", "SUB\\Moved.txt"));
  EXPECT_EQ(read("Daten/Sub/Moved.txt"), "other");
}

TEST_F(FileOpsTest, MakeAndRemoveDirectories) {
  EXPECT_TRUE(make_dir("C:\\TEMP"));
  EXPECT_TRUE(exists("TEMP"));
  // c:\temp names the just-created TEMP in another case, so creating it again is refused.
  EXPECT_FALSE(make_dir("c:\\temp"));
  EXPECT_EQ(last_dos_error(), kDosAccessDenied);
  EXPECT_FALSE(make_dir("C:\\NODIR\\TEMP"));
  EXPECT_EQ(last_dos_error(), kDosPathNotFound);
  EXPECT_FALSE(make_dir("B:\\TEMP"));
  EXPECT_EQ(last_dos_error(), kDosDriveNotReady);
  EXPECT_FALSE(remove_dir("SUB"));  // not empty
  EXPECT_EQ(last_dos_error(), kDosAccessDenied);
  // Removal resolves the name case-insensitively, so c:\Temp removes TEMP.
  EXPECT_TRUE(remove_dir("c:\\Temp"));
  EXPECT_FALSE(exists("TEMP"));
}

}  // namespace
}  // namespace orvex::platform
