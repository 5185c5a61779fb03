#pragma once
// File helpers over DOS names: existence, date and time, size, copy, delete
// (one file or by wildcard), rename, make directory.  Names are resolved by
// platform/dos_path.h; failures leave the DOS error code in
// last_dos_error() (platform/dos_error.h) and are reported by the result, not
// by exceptions.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace orvex::platform {

// A calendar date as the program uses it (local time).
struct DosDate {
  int year = 0, month = 0, day = 0;
  bool operator==(const DosDate&) const = default;
};

// A file's modification time as DOS keeps it: local date and time, seconds
// rounded down to even (the DOS directory stores two-second steps), and the
// host's raw value beside it.
struct FileStamp {
  DosDate date;
  int hour = 0, minute = 0, second = 0;
  std::time_t raw = 0;
};

FileStamp stamp_from_time(std::time_t t);

// "1997.05.14": the program's form of every date.
std::string date_text(const DosDate& d);
// "09:12:44".
std::string time_text(const FileStamp& s);

// True when the name is an existing file that is not a directory.  A name
// with "*" or "?" in its last step is true when any such file matches.
bool file_exists(std::string_view dos_name);

// True when the name is an existing directory (a drive's root included).
bool dir_exists(std::string_view dos_name);

// Date and time of an existing file or directory.
std::optional<FileStamp> file_stamp(std::string_view dos_name);

// Size in bytes; -1 when the file does not exist.
int64_t file_size(std::string_view dos_name);

// Copies a file.  An existing target is replaced; the copy is written under a
// temporary name beside the target and renamed over it only when complete
// and synced, so a failed copy never leaves a half-written target.  The copy
// keeps the source's date and time, as DOS COPY does.
bool copy_file(std::string_view from, std::string_view to);

// True when both names are one existing file (the same file reached over
// two drives or spellings included).
bool same_file(std::string_view dos_a, std::string_view dos_b);

// Deletes one file (not a directory).
bool delete_file(std::string_view dos_name);

// Deletes every file matching a wildcard name ("C:\TEMP\*.tmp"); hidden
// files (names beginning with ".") and directories are left alone, as DOS
// DEL leaves them.  Returns how many files were deleted; -1 when the
// directory cannot be read.
int delete_files(std::string_view pattern);

// Renames or moves a file or directory.  Unlike a host rename an existing
// target is never replaced (DOS error 5); a move to another file system
// fails with DOS error 17.  A rename that changes only the case of the name
// is carried out.
bool rename_file(std::string_view from, std::string_view to);

// Makes one directory level.  An existing name fails with DOS error 5, a
// missing parent with 3.
bool make_dir(std::string_view dos_name);

// Removes an empty directory.
bool remove_dir(std::string_view dos_name);

}  // namespace orvex::platform
