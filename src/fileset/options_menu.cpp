/*
 * Defines the options menu and pack_files entry points; neither body does any work.
 */
#include "fileset/options_menu.h"

namespace orvex::fileset {
void O5OPTIO3() {}
void pack_files() {}
}  // namespace orvex::fileset
