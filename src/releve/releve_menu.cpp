#include "releve/releve_menu.h"

namespace orvex::releve {
std::string propose_releve_code() { return {}; }
bool check_releve_code(std::string_view) { return false; }
bool new_releve_dialog() { return false; }
void releve_menu() {}
}  // namespace orvex::releve
