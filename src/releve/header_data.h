#pragma once
// The header-data editor of the current relevé: the header-definition table
// (area 5) browsed as a form whose value column holds the current relevé's
// header values, saved back into the relevé table (area 4) on leaving.
//
// Item types: "C" text, "N" number held as text, "D" a date typed as text
// (loaded and saved like "C"), lower-case "c" and "n" hidden items (loaded,
// shown, never edited or saved), "X" a caption row without a value.
#include <string>
#include <string_view>

namespace orvex::releve {

// Runs the editor on the current relevé; returns after saving when the user
// leaves with Esc.  Without a current relevé there is nothing to edit and it
// returns at once.
void header_editor();

// Copies the current relevé's header values into the edit buffers
// (KEDEINGABE of the header-definition table), and back.
void load_header_data();
void save_header_data();

// A number item's input as it is kept: commas read as points, the number
// right-aligned in `width` with `decimals` places (asterisks when it does not
// fit, 0 for text that is no number); blank input stays as it was.
std::string header_number(std::string_view typed, int width, int decimals);

}  // namespace orvex::releve
