#pragma once
// Maintenance of the species lists: the shared species list screen, the
// species card (new species or correction) and the insertion rules that keep
// names unique and codes unique in their first seven characters.
#include <string>

namespace orvex::species {

// The shared species list screen (area 1).  Returns when the user leaves it;
// refuses to edit while another user holds the list.
void species_list_screen();

// The species card on the list of the currently selected work area (the
// shared list from its screen, the internal list from species entry).  A new
// card appends, a correction card works on the current record.  True when a
// record was written.
bool species_card(bool new_card);

// Inserts (recno < 0) or updates record `recno` of the selected list with
// `name` and `code` after the duplicate-name and seven-character code
// checks.  True when written.
bool store_species(long recno, const std::string& name, const std::string& code);

}  // namespace orvex::species
