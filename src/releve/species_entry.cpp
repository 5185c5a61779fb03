#include "releve/species_entry.h"

namespace orvex::releve {
void load_releve(std::string_view) {}
std::string entry_screen() { return "NE"; }
std::string warning_tone(int) { return {}; }
}  // namespace orvex::releve
