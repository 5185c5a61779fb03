#pragma once
// Maintenance of the species lists: the shared species list screen, the
// species card (new species or correction) and the insertion rules that keep
// names unique and codes unique in their first seven characters.
//
// Record 1 of the shared list (area 1) is its title record: the first
// character of its name is the list's in-use mark.  The card and the deletion
// refuse it, and the checks below never count it as a species, so the mark can
// never land in a species name.
#include <string>

namespace orvex::species {

// The shared species list screen (area 1).  Returns when the user leaves it;
// refuses to edit while another user holds the list.  The selected work area
// and the list's controlling order are the caller's again afterwards.
void species_list_screen();

// The species card on the list of the currently selected work area (the
// shared list from its screen, the internal list from species entry).  A new
// card appends, a correction card works on the current record.  True when a
// record was written.
bool species_card(bool new_card);

// Inserts (recno < 0) or updates record `recno` of the selected list with
// `name` and `code` after the duplicate-name and seven-character code
// checks.  True when written; the record is then the current one.  A refusal
// puts the pointer back where it was.
bool store_species(long recno, const std::string& name, const std::string& code);

// The lookups behind the checks, on the selected list; both leave the record
// pointer wherever the search ended.
// True when a species other than record `recno` has `name` (compared
// upper-cased over the whole name field).
bool name_taken(long recno, const std::string& name);
// The record number of a species other than `recno` whose code equals
// `code` in its first seven characters regardless of case; 0 when none.
long code_clash(long recno, const std::string& code);

// "Gehe zu Gattung:" on the selected list in name order: the first name that
// begins with the trimmed, upper-cased text, else the name just before the
// place the text would take (the first name when it sorts before all).  An
// empty text leaves the pointer alone.
void seek_genus(const std::string& text);

}  // namespace orvex::species
