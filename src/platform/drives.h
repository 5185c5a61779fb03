#pragma once
// DOS drive letters on a Linux host.
//
// Every drive letter is mapped to a host directory, its root.  `C:` is the
// host root "/" unless remapped; further drives come from the environment
// variable ORVEX_DRIVES, e.g. "A=/media/floppy;D=/srv/vegdata" (entries
// separated by ";", a letter, "=" or ":=", and a host directory; a relative
// directory is taken from the process's working directory; a later entry for
// the same letter wins).  A mapped drive whose root is not an existing
// directory is "not ready": it is listed, but cannot be made current and
// holds no files.
//
// At start the current drive is C: and its current directory is the process's
// working directory when that lies below C:'s root (otherwise the root).
// Each drive keeps its own current directory.  The process's own working
// directory is never changed: every DOS name goes through resolve_path()
// (platform/dos_path.h), which reads the drive table kept here.
//
// Directory names are spelled as on disk, in code page 437 ("\home\user\veg"):
// the names round-trip exactly, and lookups ignore case anyway.
#include <cstdint>
#include <string>
#include <string_view>

namespace orvex::platform {

// DOS error codes of the drive services beyond those of dos_error.h.
inline constexpr int kDosInvalidDrive = 15;
inline constexpr int kDosDriveNotReady = 21;

// Re-reads ORVEX_DRIVES and the process's working directory; every drive's
// current directory starts anew.  The table is set up this way on first use.
void reset_drives();

// The same from explicit values (for tests and tools): `mapping` in the
// syntax of ORVEX_DRIVES, `start_dir` the host directory that becomes C:'s
// current directory.
void init_drives(std::string_view mapping, const std::string& start_dir);

// Upper-case drive letter of "a", "A:", "a:\X" ...; 0 when `name` does not
// start with a letter.
char drive_letter_of(std::string_view name);

// The letters of all mapped drives, A to Z, ready or not ("ACD").
std::string drive_letters();

// True when the letter is mapped to a host directory.
bool drive_mapped(char letter);

// True when the drive is mapped and its root is an existing directory.
bool drive_ready(char letter);

// The current drive's letter.
char current_drive();

// Makes the drive current ("D", "d:"); true when it is current afterwards.
// An unmapped drive (error 15) or one that is not ready (error 21) is refused
// and the current drive stays as it was.
bool change_drive(std::string_view letter);

// Host directory a drive letter is mapped to ("" when unmapped).
std::string drive_root(char letter);

// Host path of a drive's current directory; 0 = current drive.
std::string drive_cwd(char letter = 0);

// The current directory of a drive in DOS spelling without the drive,
// beginning with a backslash ("\" at the root, "\home\user\veg"); 0 = the
// current drive.  Empty for an unmapped drive.
std::string dir_name(char letter = 0);

// Changes the current directory of a drive to `path` (absolute, relative,
// "..", optionally with a drive letter: "D:\DATEN" changes D:'s current
// directory and leaves the current drive alone).  0 on success, otherwise
// the DOS error code negated: -3 no such directory, -5 not searchable,
// -15 unmapped drive, -21 drive not ready.
int change_dir(std::string_view path);

// Free bytes for an ordinary user on the file system of the drive's current
// directory; -1 when the drive is not ready.  0 = current drive.
int64_t disk_free(char letter = 0);

// The drive's volume label, or empty when it has none.  The label is the
// first line of a file ".orvex-label" in the drive's root; without that file
// it is the root directory's own name (so "/srv/vegdata" gives "VEGDATA"; the
// host root "/" has none).  Upper-cased and cut to 11 characters like a DOS
// label.
std::string volume_label(char letter);

// Host path of a directory entry under `dir` (joining with "/" without
// doubling it after the host root).
std::string join_host(const std::string& dir, std::string_view name);

}  // namespace orvex::platform
