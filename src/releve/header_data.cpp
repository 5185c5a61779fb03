#include "releve/header_data.h"

namespace orvex::releve {
void header_editor() {}
void load_header_data() {}
void save_header_data() {}
}  // namespace orvex::releve
