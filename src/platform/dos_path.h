#pragma once
// DOS file names to host paths.  Every file name the program handles is a
// DOS name ("C:\DATEN\PROJ.O5O", "..\X.O5D", "A:NAME.O5D", "o5o.o5y"); the
// table engine and the file helpers resolve them here.  A name that starts
// with "/" is taken as a host path as it stands.  Name lookup is
// case-insensitive at every step, as on DOS.
#include <string>

namespace orvex::platform {

// Host path of an existing file or directory; when some step does not exist
// the returned path spells the missing rest as given (so an open of it fails
// with "file not found" or "path not found").
std::string resolve_path(const std::string& dos_name);

// Host path for a file about to be created: existing directories are found
// case-insensitively, an existing file of the same name (in any case) is
// reused, otherwise the last step keeps the spelling given.
std::string resolve_for_create(const std::string& dos_name);

}  // namespace orvex::platform
