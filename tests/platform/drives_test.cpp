#include "platform/drives.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/dos_services.h"
#include "temp_tree.h"

namespace orvex::platform {
namespace {

class DrivesTest : public testing::TempTree {
 protected:
  void SetUp() override {
    TempTree::SetUp();
    mkdir("c/Daten/Sub");
    mkdir("a");
    mkdir("d/Veg");
    write("d/.orvex-label", "VegData Disk\n");
    write("c/Daten/proj.O5O");
    init_drives("C=" + host("c") + "; a=" + host("a") + ";B:=" + host("nofloppy") + ";D=" +
                    host("d"),
                host("c/Daten"));
  }
};

TEST_F(DrivesTest, ListsMappedDrivesReadyOrNot) {
  EXPECT_EQ(DRIVESTR(), "ABCD");
  EXPECT_EQ(DRIVENAME(), "C");
  EXPECT_TRUE(drive_ready('A'));
  EXPECT_FALSE(drive_ready('B'));
  EXPECT_FALSE(drive_ready('E'));
  EXPECT_EQ(DIRNAME(), "\\Daten");
}

TEST_F(DrivesTest, DriveNotReadyOrUnmappedIsRefusedAndTheCurrentDriveStays) {
  EXPECT_FALSE(CHDRIVE("B"));
  EXPECT_EQ(last_dos_error(), kDosDriveNotReady);
  EXPECT_FALSE(CHDRIVE("q:"));
  EXPECT_EQ(last_dos_error(), kDosInvalidDrive);
  EXPECT_EQ(DRIVENAME(), "C");
  EXPECT_EQ(disk_free('B'), -1);
  EXPECT_EQ(volume_label('B'), "");
  EXPECT_EQ(dir_name('Q'), "");

  // The medium arrives: the same drive becomes usable without a reset.
  mkdir("nofloppy");
  EXPECT_TRUE(CHDRIVE("b:"));
  EXPECT_EQ(DIRNAME(), "\\");
}

TEST_F(DrivesTest, EachDriveKeepsItsOwnCurrentDirectory) {
  ASSERT_TRUE(CHDRIVE("d:"));
  EXPECT_EQ(CHDIR("veg"), 0);
  EXPECT_EQ(DIRNAME(), "\\Veg");
  ASSERT_TRUE(CHDRIVE("C"));
  EXPECT_EQ(DIRNAME(), "\\Daten");
  EXPECT_EQ(dir_name('D'), "\\Veg");
  EXPECT_EQ(resolve_path("D:NEU.O5O"), host("d/Veg/NEU.O5O"));
  EXPECT_EQ(resolve_path("NEU.O5O"), host("c/Daten/NEU.O5O"));

  // A drive letter in the path changes that drive's directory, not the
  // current drive.
  EXPECT_EQ(CHDIR("D:\\"), 0);
  EXPECT_EQ(DRIVENAME(), "C");
  EXPECT_EQ(dir_name('D'), "\\");
  EXPECT_EQ(DIRNAME(), "\\Daten");
}

TEST_F(DrivesTest, ChangeDirectory) {
  struct Case {
    const char* path;
    int result;
    const char* dir_after;
  };
  // Each row starts where the row before left off.
  const Case cases[] = {
      {"sub", 0, "\\Daten\\Sub"},
      {"..", 0, "\\Daten"},
      {"\\DATEN\\SUB\\", 0, "\\Daten\\Sub"},
      {"C:\\", 0, "\\"},
      {"..", 0, "\\"},  // the root has no parent; it stays the root
      {"daten", 0, "\\Daten"},
      {"NoSuch", -kDosPathNotFound, "\\Daten"},
      {"proj.o5o", -kDosPathNotFound, "\\Daten"},
      {"", -kDosPathNotFound, "\\Daten"},
      {"Q:\\", -kDosInvalidDrive, "\\Daten"},
      {"B:\\", -kDosDriveNotReady, "\\Daten"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(CHDIR(c.path), c.result);
    EXPECT_EQ(DIRNAME(), c.dir_after);
  }
  // A host path below the current drive's root is accepted as well.
  EXPECT_EQ(CHDIR(host("c/Daten/Sub")), 0);
  EXPECT_EQ(DIRNAME(), "\\Daten\\Sub");
  EXPECT_EQ(CHDIR("/"), -kDosPathNotFound);
}

TEST_F(DrivesTest, UnsearchableDirectoryIsAccessDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may enter any directory";
  mkdir("c/Locked");
  std::filesystem::permissions(host("c/Locked"), std::filesystem::perms::owner_read);
  EXPECT_EQ(CHDIR("\\LOCKED"), -kDosAccessDenied);
  EXPECT_EQ(DIRNAME(), "\\Daten");
}

TEST_F(DrivesTest, VolumeLabels) {
  EXPECT_EQ(volume_label('D'), "VEGDATA DIS");  // label file, cut to 11
  EXPECT_EQ(volume_label('A'), "A");            // the directory's own name
  init_drives("A=" + host("a"), host(""));
  EXPECT_EQ(volume_label('C'), "");  // the host root has no name
}

// The bytes an ordinary user may still write on the file system of the
// drive's current directory (not counting what is kept for root); drives
// that are not ready have none.
TEST_F(DrivesTest, FreeSpaceOfReadyDrives) {
  struct statvfs sv {};
  ASSERT_EQ(::statvfs(host("c/Daten").c_str(), &sv), 0);
  const double c_free = static_cast<double>(sv.f_bavail) * static_cast<double>(sv.f_frsize);
  ASSERT_GT(c_free, 0);
  // Other programs write in between: the same figure within 256 MB.
  EXPECT_NEAR(static_cast<double>(disk_free('C')), c_free, 256e6);
  EXPECT_NEAR(static_cast<double>(disk_free(0)), c_free, 256e6);  // C: is current
  EXPECT_EQ(disk_free('B'), -1);  // mapped, its directory missing
  EXPECT_EQ(disk_free('E'), -1);  // not mapped

  // 0 is the current drive: here one on a file system without free space.
  init_drives("C=" + host("c") + ";P=/proc", host("c/Daten"));
  ASSERT_TRUE(CHDRIVE("P"));
  EXPECT_EQ(disk_free(0), 0);
  EXPECT_NEAR(static_cast<double>(disk_free('C')), c_free, 256e6);
}

TEST_F(DrivesTest, DefaultMappingIsTheHostRootWithTheWorkingDirectory) {
  init_drives("", host("c/Daten"));
  EXPECT_EQ(DRIVESTR(), "C");
  std::string expect = host("c/Daten");
  for (char& ch : expect) {
    if (ch == '/') ch = '\\';
  }
  EXPECT_EQ(DIRNAME(), expect);
  EXPECT_EQ(resolve_path("PROJ.O5O"), host("c/Daten/proj.O5O"));
  EXPECT_EQ(resolve_path(DRIVENAME() + ":" + DIRNAME() + "\\proj.o5o"), host("c/Daten/proj.O5O"));
}

TEST_F(DrivesTest, StartDirectoryOutsideTheDriveStartsAtItsRoot) {
  init_drives("C=" + host("c"), host("d"));
  EXPECT_EQ(DIRNAME(), "\\");
  // A root reached through a symbolic link still takes the start directory.
  std::filesystem::create_directory_symlink(host("c"), host("link"));
  init_drives("C=" + host("link"), host("c/Daten/Sub"));
  EXPECT_EQ(DIRNAME(), "\\Daten\\Sub");
  EXPECT_EQ(resolve_path("x.dbf"), host("link/Daten/Sub/x.dbf"));
}

TEST_F(DrivesTest, MappingSyntax) {
  // Later entries win, "X=" removes a drive, junk is ignored, and without C:
  // the first mapped drive is current.
  init_drives("D=" + host("a") + ";D=" + host("d") + ";C=;7=/x;E;F=" + host("d") + "//", host(""));
  EXPECT_EQ(DRIVESTR(), "DF");
  EXPECT_EQ(DRIVENAME(), "D");
  EXPECT_EQ(drive_root('D'), host("d"));
  EXPECT_EQ(drive_root('F'), host("d"));
}

TEST_F(DrivesTest, ResetReadsTheEnvironment) {
  ::setenv("ORVEX_DRIVES", ("E=" + host("d")).c_str(), 1);
  reset_drives();
  ::unsetenv("ORVEX_DRIVES");
  EXPECT_EQ(DRIVESTR(), "CE");
  EXPECT_EQ(DRIVENAME(), "C");
  std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(drive_cwd('C'), cwd);
  reset_drives();
  EXPECT_EQ(DRIVESTR(), "C");
}

}  // namespace
}  // namespace orvex::platform
