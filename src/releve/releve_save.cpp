#include "releve/species_entry.h"

namespace orvex::releve {
void save_releve(std::string_view) {}
}  // namespace orvex::releve
