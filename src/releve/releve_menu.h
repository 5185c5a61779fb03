#pragma once
// New relevé and the relevé menu.
#include <string>
#include <string_view>

namespace orvex::releve {

// The proposal for the next relevé code: the odometer after the last relevé
// of the relevé table in physical order (deleted ones aside), or after the
// file name's base when the table is empty.
std::string propose_releve_code();

// The character rule check with its message; true when `code` obeys them.
bool check_releve_code(std::string_view code);

// The new-relevé dialog; true when a relevé was appended (it is then the
// current record of the relevé table), false on Esc (the previously current
// relevé is current again).
bool new_releve_dialog();

// The relevé menu of the current relevé: one action, then back.
void releve_menu();

}  // namespace orvex::releve
