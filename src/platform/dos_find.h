#pragma once
// Directory search with DOS wildcards and attribute masks: the find-first /
// find-next service the file chooser and the file helpers build on.
//
// Attribute bits of an entry: 1 read-only (not writable by this user),
// 2 hidden (host names beginning with "."), 4 system (devices, pipes,
// sockets), 8 volume label, 16 directory, 32 archive (every plain file).
// As on DOS, the mask is inclusive: plain and read-only files are always
// found; hidden, system and directory entries only when their bit is in the
// mask (so 63 finds everything, 16 finds files and directories).  A mask of
// exactly 8 finds only the drive's volume label (platform/drives.h) in
// whatever directory is named; other masks never return the label.  Outside
// a drive's root the entries "." and ".." come first when directories are
// asked for; the other entries follow in byte order of their names.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_ops.h"

namespace orvex::platform {

enum FileAttr : int {
  kAttrReadOnly = 1,
  kAttrHidden = 2,
  kAttrSystem = 4,
  kAttrLabel = 8,
  kAttrDirectory = 16,
  kAttrArchive = 32,
  kAttrAll = 63,
};

// DOS wildcard match, case-insensitive under the program's upper-casing
// rule.  "*" matches any run of characters, "?" any one character.  A pattern
// with a "." is matched against the name in two parts, split at the last "."
// of each (a name without "." has an empty extension): so "*.*" matches every
// name, "*.o5z" matches "A.O5Z" and "A.B.O5Z" but not "A.O5ZX", and "?"s at
// the end of either part also match nothing ("NAME?.TX?" matches "NAME.TX").
// A pattern without "." is matched against the whole name ("*" matches
// everything).
bool wildcard_match(std::string_view pattern, std::string_view name);

struct DirEntry {
  std::string name;  // code page 437, spelled as on disk
  std::string host;  // the entry's full host path
  int attr = 0;
  FileStamp stamp;
  int64_t size = 0;
};

// All entries matching a pattern (which may carry a drive and a directory:
// "D:*.*", "C:\TEMP\*.TMP", "/tmp/x/*.dbf") and a mask.  `error` receives 0,
// or the DOS code when nothing was found: 2 no match, 3 no such directory,
// 15 unmapped drive, 21 drive not ready.
std::vector<DirEntry> find_all(std::string_view pattern, int mask, int* error = nullptr);

// The find-first / find-next service.  find_first() takes a snapshot of the
// matching entries; find_next() walks it.  Both return the entry's name, or
// empty when there is none (the last DOS error is then 2, 3, 15, 21 or, at
// the end of a search, 18).
std::string find_first(std::string_view pattern, int mask = 0);
std::string find_next();

// The entry found last: attribute byte (-1 when the last call found
// nothing), date, time as "hh:mm:ss" (seconds even), and the whole entry.
int find_attr();
DosDate find_date();
std::string find_time();
const DirEntry* find_entry();

}  // namespace orvex::platform
