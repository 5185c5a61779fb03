// Interim pass-through until drive mapping lands: treats names as host paths.
#include "platform/dos_path.h"

namespace orvex::platform {

std::string resolve_path(const std::string& dos_name) { return dos_name; }
std::string resolve_for_create(const std::string& dos_name) { return dos_name; }

}  // namespace orvex::platform
