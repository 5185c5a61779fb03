#pragma once
// The relevé data viewed by species: every line of the file set (free lines
// too) in alphabetical order of the species name, reached from the relevé
// list's view menu (" Arten alphabetisch ").  From here a species name is
// replaced throughout the file set, and the side panel of the relevé list
// is chosen.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::store {
class Area;
}

namespace orvex::releve {

// The relevé data's ordering while the view is open.
inline constexpr const char* kKeyDataBySpecies = "upper(ARTNAME)";

// Record numbers of the visible lines in `data` (the relevé-data table)
// whose ARTNAME equals `name` exactly (trailing blanks aside), in record
// order.  Uses the species ordering when it controls the area, otherwise
// reads the whole table.  The record pointer may move.
std::vector<uint32_t> lines_named(store::Area& data, std::string_view name);

// Replaces the species name `old_name` by `new_name` on every line of the
// relevé-data table in `data` whose name equals `old_name` exactly, in every
// relevé and on free lines, and blanks their SPCODE1.  Both names are taken
// without trailing blanks; nothing happens when they are equal.  All lines
// change or none: the old images are journalled before the first write, so
// a run cut short is undone when the file set is next opened.  Returns the
// number of lines changed; the record pointer is left anywhere.
int replace_species_name(store::Area& data, std::string_view old_name,
                         std::string_view new_name);

// The relevé data ordered by species name, and back in its normal order
// (relevé code, line number), each in a new temporary index file; the file
// of the ordering replaced is removed.
void order_data_by_species();
void order_data_normally();

// The view: orders the relevé data by species name, browses it, and builds
// the normal ordering again when the user leaves with Esc or Enter.
void ARTANSICHT();

// The view's key handler (browse mode, column) -> 0 end, 1 continue,
// 2 repaint.
int ARTFUNC(int mode, int column);

// Its dialogs, each over the view and restoring the screen.
void ARTGEHEZU();    // "Gehe zu Gattung:" (G)
void ARTERSETZ();    // replacing the current line's species name (E)
void ARTPANEL();     // the relevé list's side panel (A)

}  // namespace orvex::releve
