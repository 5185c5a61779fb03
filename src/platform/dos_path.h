#pragma once
// DOS file names to host paths.  Every file name the program handles is a
// DOS name ("C:\DATEN\PROJ.O5O", "..\X.O5D", "A:NAME.O5D", "o5o.o5y"); the
// table engine and the file helpers resolve them here.  A name that starts
// with "/" is taken as a host path as it stands.  Name lookup is
// case-insensitive at every step, as on DOS.
//
// DOS names are code page 437 text; host names are UTF-8 and are converted
// step by step.  "/" and "\" both separate steps; "." and empty steps are
// skipped; ".." goes up one step but never above the drive's root.  Trailing
// dots of a step are dropped as DOS drops them ("MULVAIMP." is the file
// MULVAIMP).  Among host names that differ only in case the one spelled
// exactly as asked wins, otherwise the first in byte order.  Nothing is
// cached: each resolution reads the directories it walks.
#include <string>
#include <string_view>

namespace orvex::platform {

// Host path of an existing file or directory; when some step does not exist
// the returned path spells the missing rest as given (so an open of it fails
// with "file not found" or "path not found").  A name on an unmapped drive
// resolves below "/dev/null/", where every open fails with "path not found"
// and nothing can ever be created.
std::string resolve_path(const std::string& dos_name);

// Host path for a file about to be created: existing directories are found
// case-insensitively, an existing file of the same name (in any case) is
// reused, otherwise the last step keeps the spelling given.
std::string resolve_for_create(const std::string& dos_name);

// Resolution with its outcome.
struct ResolvedPath {
  std::string host;  // as resolve_path() returns it
  char drive = 0;    // the drive letter; 0 for a host path given as it stands
  // 0 when every step exists; otherwise kDosFileNotFound (only the last step
  // is missing), kDosPathNotFound (a directory step is missing),
  // kDosInvalidDrive or kDosDriveNotReady.  A host path given as it stands
  // is checked exactly as spelled.
  int error = 0;
};
ResolvedPath resolve(std::string_view dos_name);

// Splits a DOS name after its last "\" or "/" (or after "X:" when there is
// none): "C:\TEMP\*.TMP" -> {"C:\TEMP\", "*.TMP"}, "D:*.*" -> {"D:", "*.*"}.
struct DosNameParts {
  std::string dir;   // empty = the current directory of the current drive
  std::string name;  // last step
};
DosNameParts split_dos_name(std::string_view dos_name);

// True when `name` is a valid DOS file name (one step, no drive or
// directory): a base of 1 to 8 characters, optionally "." and an extension of
// up to 3; no blanks, control characters or any of "*+,/:;<=>?[\]| and
// double quote; not a device name (CON, PRN, AUX, NUL, COM1-COM4,
// LPT1-LPT3, CLOCK$) in any case.  Code page 437 letters are allowed.
bool valid_dos_file_name(std::string_view name);

// The DOS spelling of a host path: drive letter, ":", and the path below the
// root of the mapped drive that holds it ("/home/u/x" -> "C:\home\u\x"; the
// drive with the longest matching root wins).  A path below no mapped drive
// is returned as it stands.
std::string dos_name_of(const std::string& host_path);

}  // namespace orvex::platform
