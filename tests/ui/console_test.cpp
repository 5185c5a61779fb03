/*
 * Tests the console output layer. Text from con_write, con_write_blank and con_newline goes to the
 * virtual screen and, while a text file is open and mirroring is on, byte for byte into that file,
 * which closing ends with byte 26. Each test starts from a reset UI with echo on and drive D:
 * mapped to a fresh temporary directory, so DOS names such as D:\X.TXT land there. TearDown closes
 * any open file and restores mirror and echo, since these settings outlive a test, before the
 * directory is dropped.
 */
#include "ui/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/drives.h"
#include "platform/file_seam_faults.h"
#include "support/files.h"
#include "support/script_driver.h"
#include "support/temp_dir.h"
#include "ui/keyboard.h"
#include "ui/screen_services.h"
#include "ui/vscreen.h"

namespace orvex::ui {
namespace {

namespace fs = std::filesystem;

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::reset_ui();
    reset_screen_services();
    set_console_echo(true);
    // The temporary directory must exist before init_drives maps D: onto it.
    tmp_ = std::make_unique<testsupport::TempDir>("console");
    dir_ = tmp_->path();
    // File names are DOS names: drive D: is the test's directory.
    platform::init_drives("D=" + dir_.string(), dir_.string());
  }
  void TearDown() override {
    // Closing before the directory is removed lets close write its byte 26 while the path still
    // exists.
    text_file_close();
    set_text_mirror(false);
    set_console_echo(true);
    tmp_.reset();
    platform::reset_drives();
  }
  // Builds a DOS path on the mapped drive, e.g. name("AB.TXT") gives D:\AB.TXT, which resolves
  // inside dir_.
  static std::string name(const std::string& n) { return "D:\\" + n; }
  std::unique_ptr<testsupport::TempDir> tmp_;
  fs::path dir_;
};

TEST_F(ConsoleTest, FileOpenedAndClosedWithoutOutputIsOneByte26) {
  ASSERT_TRUE(text_file_open(name("LEER.TXT")));
  text_file_close();
  // Even with no output, closing writes the single byte 26; the second close must not append
  // another.
  EXPECT_EQ(testsupport::read_file(dir_ / "LEER.TXT"), "\x1a");
  text_file_close();  // a second close does nothing
  EXPECT_EQ(testsupport::read_file(dir_ / "LEER.TXT"), "\x1a");
}

TEST_F(ConsoleTest, WriteAndBlankThenWrite) {
  ASSERT_TRUE(text_file_open(name("AB.TXT")));
  set_cursor(4, 0);
  con_write_blank("a");
  con_write("b");
  text_file_close();
  // con_write_blank puts one blank after its value, so "a" then "b" yields "a b" in the file.
  EXPECT_EQ(testsupport::read_file(dir_ / "AB.TXT"), "a b\x1a");
  EXPECT_EQ(testsupport::ScriptDriver::text(4, 0, 4), "a b ");
}

TEST_F(ConsoleTest, LinesAreMirroredByteForByte) {
  set_color("w/b");
  ASSERT_TRUE(text_file_open(name("OUT.CEP")));
  con_write("Titel ");
  con_write(cp437::lit("Größe"));
  con_newline();
  // The 42 and the 2.50 together fill 24 columns, identically on screen row 1 and in the file.
  con_write_blank(size_t{42});
  con_write(2.5);
  con_newline();
  // Mirror off: this line reaches the screen only.
  set_text_mirror(false);
  con_write("only on screen");
  con_newline();
  set_text_mirror(true);
  // Echo off: this text reaches the file only, so screen row 3 is not written.
  set_console_echo(false);
  con_write("only in the file");
  set_console_echo(true);
  text_file_close();
  EXPECT_EQ(testsupport::read_file(dir_ / "OUT.CEP"),
            cp437::lit("Titel Größe\r\n") + "        42          2.50\r\nonly in the file\x1a");
  EXPECT_EQ(testsupport::ScriptDriver::text(1, 0, 24), "        42          2.50");
  EXPECT_EQ(testsupport::ScriptDriver::text(2, 0, 15), "only on screen ");
  EXPECT_EQ(screen().at(0, 0).attr, 0x17);
}

// Neither name has an extension, so both get .TXT; opening ZWEI closes EINS, so each file ends
// with its own byte 26.
TEST_F(ConsoleTest, OpeningAnotherClosesThePrevious) {
  ASSERT_TRUE(text_file_open(name("EINS")));
  con_write("1");
  ASSERT_TRUE(text_file_open(name("ZWEI")));
  con_write("2");
  text_file_close();
  EXPECT_EQ(testsupport::read_file(dir_ / "EINS.TXT"), "1\x1a");
  EXPECT_EQ(testsupport::read_file(dir_ / "ZWEI.TXT"), "2\x1a");
}

TEST_F(ConsoleTest, OpeningReplacesAnExistingFileOfAnyCase) {
  { std::ofstream(dir_ / "alt.txt") << "old contents"; }
  // On the case-sensitive host, opening ALT.TXT truncates the existing alt.txt instead of creating
  // a second file.
  ASSERT_TRUE(text_file_open(name("ALT.TXT")));
  text_file_close();
  EXPECT_EQ(testsupport::read_file(dir_ / "alt.txt"), "\x1a");
  EXPECT_FALSE(fs::exists(dir_ / "ALT.TXT"));
}

TEST_F(ConsoleTest, FileThatCannotBeCreated) {
  // FEHLT does not exist as a directory, so creation fails; with no file, nothing is written and
  // no error is recorded.
  EXPECT_FALSE(text_file_open(name("FEHLT\\X.TXT")));
  EXPECT_FALSE(text_file_is_open());
  EXPECT_EQ(text_file_path(), "");
  // No file: the output goes to the screen only, and nothing is written.
  ui::set_cursor(3, 0);
  con_write("x");
  EXPECT_EQ(testsupport::ScriptDriver::text(3, 0, 2), "x ");
  EXPECT_EQ(text_file_error(), 0);
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(ConsoleTest, AFullDiskIsReportedNotSwallowed) {
  // Opening /dev/full succeeds but every write fails for lack of space, so the error is known at
  // the latest after close.
  fs::create_symlink("/dev/full", dir_ / "VOLL.TXT");
  ASSERT_TRUE(text_file_open(name("VOLL")));
  con_write("x");
  con_newline();
  text_file_close();
  EXPECT_NE(text_file_error(), 0);
  // Opening another file resets the stored error to 0.
  ASSERT_TRUE(text_file_open(name("LEER")));  // a new file starts clean
  EXPECT_EQ(text_file_error(), 0);
}

// The same through the file seam: the disk fills up in the middle of a long
// output.  What was written before stays, the error is the disk-full one,
// and the output goes on reaching the screen.
TEST_F(ConsoleTest, DiskFullingUpWhileWritingKeepsWhatWasWritten) {
  platform::FaultySeam seam;
  platform::ScopedFileSeam use(seam);
  // Sticky keeps the write fault in force once it has fired, so every later write fails too.
  seam.set_sticky(true);
  ASSERT_TRUE(text_file_open(name("LANG.TXT")));
  seam.arm(platform::FaultySeam::Fault::kFailWrite, 2);
  const std::string line(99, 'x');
  for (int i = 0; i < 2000; ++i) {
    con_write(line);
    con_newline();
  }
  text_file_close();
  EXPECT_TRUE(seam.fired());
  EXPECT_EQ(text_file_error(), platform::dos_error_from_errno(ENOSPC));
  const std::uintmax_t size = fs::file_size(dir_ / "LANG.TXT");
  EXPECT_GT(size, 0u);
  // 2000 lines of 99 characters plus CR LF would be 2000 * 101 bytes; a smaller file shows that
  // writing stopped partway.
  EXPECT_LT(size, 2000u * 101u);
  EXPECT_EQ(testsupport::ScriptDriver::text(23, 0, 5), "xxxxx") << "the screen got everything";
}

TEST_F(ConsoleTest, TxtIsAddedOnlyWhenTheNameHasNoExtension) {
  struct Case {
    const char* in;
    const char* out;
  };
  // .TXT is added only when the last name component has no dot; a trailing dot counts as an
  // extension, while a dot in a directory name or ".." does not.
  const Case cases[] = {{"TWI-O5", "TWI-O5.TXT"},
                        {"AUFNLIST.CEP", "AUFNLIST.CEP"},
                        {"MULVAIMP.", "MULVAIMP."},
                        {"C:\\DATEN.V1\\LISTE", "C:\\DATEN.V1\\LISTE.TXT"},
                        {"A:NAME", "A:NAME.TXT"},
                        {"..\\X.LST", "..\\X.LST"}};
  for (const Case& c : cases) EXPECT_EQ(text_file_name(c.in), c.out) << c.in;
}

TEST_F(ConsoleTest, NewLineScrollsAtTheBottom) {
  set_color("w/b");
  write_at(0, 0, "top");
  set_cursor(24, 0);
  con_write("last");
  // A newline on row 24 scrolls up one row: "last" moves to row 23, row 24 is cleared in the
  // current colour, and "top" leaves row 0.
  con_newline();
  EXPECT_EQ(cursor_row(), 24);
  EXPECT_EQ(cursor_col(), 0);
  EXPECT_EQ(testsupport::ScriptDriver::text(23, 0, 4), "last");
  EXPECT_EQ(testsupport::ScriptDriver::text(24, 0, 4), "    ");
  EXPECT_EQ(screen().at(24, 0).attr, 0x17);
  EXPECT_NE(testsupport::ScriptDriver::text(0, 0, 3), "top");

  // A long value continues on the next row.
  set_cursor(10, 78);
  // Output past column 79 wraps: "ab" fills columns 78 and 79 and "cd" continues on row 11.
  con_write("abcd");
  EXPECT_EQ(testsupport::ScriptDriver::text(10, 78, 2), "ab");
  EXPECT_EQ(testsupport::ScriptDriver::text(11, 0, 2), "cd");
}

TEST_F(ConsoleTest, NumbersRightAlignedInTheirWidth) {
  struct Case {
    double value;
    int width, decimals;
    const char* text;
  };
  // Halves round away from zero (2.675 to 2.68, -2.5 to -3, 0.5 to 1), and -0.001 shows without a
  // sign; a result wider than the field, like 99.995 rounding to 100.00 in width 5, shows as that
  // many asterisks.
  const Case cases[] = {
      {12.5, 7, 2, "  12.50"},   {2.675, 6, 2, "  2.68"},  {-2.5, 4, 0, "  -3"},
      {-0.001, 6, 2, "  0.00"},  {123456, 5, 0, "*****"},  {99.995, 5, 2, "*****"},
      {7, 1, 0, "7"},            {0.5, 3, 0, "  1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(format_number(c.value, c.width, c.decimals), c.text) << c.value;
  // Without a width argument, format_integer pads to 10 columns.
  EXPECT_EQ(format_integer(-17), "       -17");
  EXPECT_EQ(format_integer(12345678901LL), "**********");
  EXPECT_EQ(format_integer(5, 3), "  5");
}

// con_wait shows its prompt at the start of the next row, takes exactly one key and leaves the
// rest buffered; the prompt is not mirrored, so the file holds only byte 26.
TEST_F(ConsoleTest, WaitPromptsOnANewLineAndTakesOneKey) {
  ASSERT_TRUE(text_file_open(name("W.TXT")));
  set_cursor(3, 5);
  keyboard().stuff("qr");
  EXPECT_EQ(con_wait(), 'q');
  EXPECT_EQ(keyboard().last_key(), 'q');
  EXPECT_EQ(keyboard().buffered(), 1u);
  EXPECT_EQ(testsupport::ScriptDriver::text(4, 0, 28), "Press any key to continue...");
  text_file_close();
  EXPECT_EQ(testsupport::read_file(dir_ / "W.TXT"), "\x1a");
}

}  // namespace
}  // namespace orvex::ui
