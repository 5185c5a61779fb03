#pragma once
// The drive and directory services under the names the program's procedures
// call them by (the file chooser, the backup copy).  Thin wrappers over
// platform/drives.h and platform/dos_find.h.
#include <string>
#include <string_view>

#include "platform/dos_find.h"
#include "platform/drives.h"

namespace orvex::platform {

// Letters of all drives, A to Z.
inline std::string DRIVESTR() { return drive_letters(); }

// Letter of the current drive.
inline std::string DRIVENAME() { return std::string(1, current_drive()); }

// Makes a drive ("A" or "A:") current; true when it is current afterwards.
inline bool CHDRIVE(std::string_view drive) { return change_drive(drive); }

// Current directory of the current drive, "\" at the root.
inline std::string DIRNAME() { return dir_name(); }

// Changes the current directory; 0 or the negated DOS error code.
inline int CHDIR(std::string_view path) { return change_dir(path); }

inline std::string FINDFIRST(std::string_view pattern, int mask = 0) {
  return find_first(pattern, mask);
}
inline std::string FINDNEXT() { return find_next(); }
inline int FINDATTR() { return find_attr(); }
inline DosDate FINDDATE() { return find_date(); }
inline std::string FINDTIME() { return find_time(); }

}  // namespace orvex::platform
