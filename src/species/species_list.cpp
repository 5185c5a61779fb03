#include "species/species_list.h"

namespace orvex::species {
void species_list_screen() {}
bool species_card(bool) { return false; }
bool store_species(long, const std::string&, const std::string&) { return false; }
}  // namespace orvex::species
