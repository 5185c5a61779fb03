/*
 * Exercises DOS-style directory search over a temporary tree: the wildcard matcher, find_all with
 * attribute masks, and the FINDFIRST/FINDNEXT pair. The current hit of that pair is read back
 * through FINDATTR, FINDDATE, FINDTIME and find_entry. The FindTest fixture maps C: to the tree
 * root with work as start directory, D: to a directory holding a label file, and B: to a directory
 * that is never created, so searches can reach every error case. Results are compared as name
 * lists in the order the search returns them.
 */
#include "platform/dos_find.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/dos_services.h"
#include "temp_tree.h"

namespace orvex::platform {
namespace {

TEST(WildcardMatch, DosPatterns) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // Extensions compare case-insensitively against the text after the last dot, so A.B.O5Z matches
  // but NAME.O5O.BAK does not. A pattern without a dot, as ABC, matches only names without an
  // extension, and an empty pattern matches only the empty name.
  const Case cases[] = {
      {"*.*", "README", true},
      {"*.*", "A.B", true},
      {"*.*", ".", true},
      {"*.o5z", "ARTEN.O5Z", true},
      {"*.O5Z", "arten.o5z", true},
      {"*.o5z", "A.B.O5Z", true},
      {"*.o5z", "ARTEN.O5ZX", false},
      {"*.o5z", "O5Z", false},
      {"*.o5o", "NAME.O5O.BAK", false},
      {"?.txt", "A.TXT", true},
      {"?.txt", "AB.TXT", false},
      {"NAME?.TX?", "NAME.TX", true},  // trailing "?" may match nothing
      {"NAME?.TX?", "NAME1.TXT", true},
      {"NAME?.TX?", "NAME12.TX", false},
      {"A?C", "AC", false},
      {"*.", "README", true},  // no extension only
      {"*.", "A.B", false},
      {"*", "anything.at.all", true},
      {"ABC", "abc", true},
      {"ABC", "abc.d", false},
      {"A*B.*", "AxxB.c", true},
      {"A*B.*", "AxxC.c", false},
      {"*AB*.*", "xxABxx", true},
      {"", "", true},
      {"", "A", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
  }
  // The program's upper-casing rule: umlauts too, sharp s only itself.
  EXPECT_TRUE(wildcard_match(cp437::lit("ä*.*"), cp437::lit("ÄPFEL.TXT")));
  // Sharp s is not expanded to SS, so the one-byte pattern letter cannot match two letters.
  EXPECT_FALSE(wildcard_match(cp437::lit("ß*"), "SS"));
}

class FindTest : public testing::TempTree {
 protected:
  void SetUp() override {
    TempTree::SetUp();
    mkdir("work/Sub1");
    mkdir("work/.git");
    write("work/B.o5o");
    write("work/a.O5O");
    write("work/readme");
    write("work/.hidden");
    write("work/ro.txt");
    // Leaving only the owner's read bit gives ro.txt the read-only attribute checked below.
    std::filesystem::permissions(host("work/ro.txt"), std::filesystem::perms::owner_read);
    mkdir("label");
    write("label/.orvex-label", "Kartierung 1997\n");
    // B: points at nofloppy, which no step creates, so it stays mapped but not ready, while Q: is
    // never mapped.
    init_drives("C=" + host("") + ";D=" + host("label") + ";B=" + host("nofloppy"), host("work"));
  }

  static std::vector<std::string> names(const std::vector<DirEntry>& es) {
    std::vector<std::string> out;
    for (const auto& e : es) out.push_back(e.name);
    return out;
  }
  using V = std::vector<std::string>;
};

TEST_F(FindTest, MasksSelectKindsOfEntries) {
  // Names come in byte order, so upper-case B.o5o and Sub1 sort before lower-case a.O5O.
  EXPECT_EQ(names(find_all("*.*", kAttrAll)),
            (V{".", "..", ".git", ".hidden", "B.o5o", "Sub1", "a.O5O", "readme", "ro.txt"}));
  EXPECT_EQ(names(find_all("*.*", 0)), (V{"B.o5o", "a.O5O", "readme", "ro.txt"}));
  // The directory bit alone adds Sub1, . and .. but not .git, which as a dot name is also hidden
  // and needs both bits.
  EXPECT_EQ(names(find_all("*.*", kAttrDirectory)),
            (V{".", "..", "B.o5o", "Sub1", "a.O5O", "readme", "ro.txt"}));
  EXPECT_EQ(names(find_all("*.*", kAttrHidden)),
            (V{".hidden", "B.o5o", "a.O5O", "readme", "ro.txt"}));
  EXPECT_EQ(names(find_all("*.O5O", kAttrAll)), (V{"B.o5o", "a.O5O"}));
  EXPECT_EQ(names(find_all("*.", 0)), (V{"readme"}));
  EXPECT_EQ(names(find_all("C:\\WORK\\SUB1\\*.*", kAttrAll)), (V{".", ".."}));
  // The drive's root has no "." and "..".
  EXPECT_EQ(names(find_all("\\*.*", kAttrDirectory)), (V{"label", "work"}));
}

TEST_F(FindTest, AttributesOfEntries) {
  // Zero-initialised, so an entry the search misses keeps 0 and fails its comparison.
  int attr_of[5] = {};
  const char* which[5] = {"Sub1", ".git", "B.o5o", ".hidden", "ro.txt"};
  for (const DirEntry& e : find_all("*.*", kAttrAll)) {
    for (int i = 0; i < 5; ++i) {
      if (e.name == which[i]) attr_of[i] = e.attr;
    }
  }
  EXPECT_EQ(attr_of[0], kAttrDirectory);
  EXPECT_EQ(attr_of[1], kAttrDirectory | kAttrHidden);
  EXPECT_EQ(attr_of[2], kAttrArchive);
  EXPECT_EQ(attr_of[3], kAttrArchive | kAttrHidden);
  // Root may write regardless of the permission bits, so the read-only expectation is checked only
  // for other users.
  if (::geteuid() != 0) {
    EXPECT_EQ(attr_of[4], kAttrArchive | kAttrReadOnly);
  }
}

TEST_F(FindTest, FirstNextWithDateAndTime) {
  // Odd seconds on purpose: 45 is kept in two-second units and reads back as 44.
  touch("work/B.o5o", 1997, 5, 14, 9, 12, 45);
  touch("work/a.O5O", 2024, 12, 31, 23, 59, 58);
  // B.o5o comes first although a.O5O also matches, in line with the byte order find_all returns.
  EXPECT_EQ(FINDFIRST("*.o5o", kAttrAll), "B.o5o");
  EXPECT_EQ(FINDATTR(), kAttrArchive);
  EXPECT_EQ(FINDDATE(), (DosDate{1997, 5, 14}));
  EXPECT_EQ(date_text(FINDDATE()), "1997.05.14");
  EXPECT_EQ(FINDTIME(), "09:12:44");  // seconds even, as DOS stores them
  EXPECT_EQ(find_entry()->host, host("work/B.o5o"));
  EXPECT_EQ(FINDNEXT(), "a.O5O");
  EXPECT_EQ(FINDTIME(), "23:59:58");
  // Once the matches are used up, every later FINDNEXT keeps returning empty and FINDATTR reports
  // -1 for no current entry.
  EXPECT_EQ(FINDNEXT(), "");
  EXPECT_EQ(FINDATTR(), -1);
  EXPECT_EQ(FINDNEXT(), "");
}

TEST_F(FindTest, FailedSearches) {
  struct Case {
    const char* pattern;
    int mask;
    int error;
  };
  // README names a file, so using it as a directory is a missing path. B: is mapped but its
  // directory is absent, Q: is not mapped at all, and the label mask reports the same drive
  // errors.
  const Case cases[] = {
      {"*.xyz", kAttrAll, kDosFileNotFound},
      {"NOSUCH\\*.*", kAttrAll, kDosPathNotFound},
      {"README\\*.*", kAttrAll, kDosPathNotFound},
      {"B:*.*", kAttrAll, kDosDriveNotReady},
      {"Q:*.*", kAttrAll, kDosInvalidDrive},
      {"Q:*.*", kAttrLabel, kDosInvalidDrive},
      {"B:*.*", kAttrLabel, kDosDriveNotReady},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(FINDFIRST(c.pattern, c.mask), "");
    EXPECT_EQ(last_dos_error(), c.error);
    // A failed FINDFIRST also leaves no current entry.
    EXPECT_EQ(FINDATTR(), -1);
  }
}

// The label text Kartierung 1997, upper-cased and cut to eleven characters, gives KARTIERUNG
// followed by a blank, and that trailing blank is dropped.
TEST_F(FindTest, VolumeLabelSearch) {
  // Mask 8 alone finds only the label, from any directory of the drive.
  EXPECT_EQ(FINDFIRST("D:*.*", kAttrLabel), "KARTIERUNG");
  EXPECT_EQ(FINDATTR(), kAttrLabel);
  EXPECT_EQ(FINDNEXT(), "");
  // Other masks never return it.
  for (const DirEntry& e : find_all("D:*.*", kAttrAll)) EXPECT_NE(e.attr & kAttrLabel, kAttrLabel);
  // A drive mapped to the host root has no label.
  init_drives("", host("work"));
  // With an empty mapping C: is the host root, which has neither a label file nor a directory name
  // to fall back on.
  EXPECT_EQ(FINDFIRST("C:*.*", kAttrLabel), "");
}

TEST_F(FindTest, HostPathPatterns) {
  // A pattern given as a host path with slashes is searched there directly, and the extension
  // still matches regardless of case.
  EXPECT_EQ(names(find_all(host("work") + "/*.O5O", 0)), (V{"B.o5o", "a.O5O"}));
}

}  // namespace
}  // namespace orvex::platform
