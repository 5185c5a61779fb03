#pragma once
// The header-data editor of the current relevé: the header-definition table
// (area 5) browsed as a form whose value column holds the current relevé's
// header values, saved back into the relevé table (area 4) on leaving.
namespace orvex::releve {

// Runs the editor on the current relevé; returns after saving when the user
// leaves with Esc.
void header_editor();

// Copies the current relevé's header values into the edit buffers
// (KEDEINGABE of the header-definition table), and back.
void load_header_data();
void save_header_data();

}  // namespace orvex::releve
