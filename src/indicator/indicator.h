#pragma once
// The indicator-value function: the entry menu and the table chooser
// (zw_entry.cpp), the assignment run with its manual dialog and closing menu
// (zw_assign.cpp), and the output options, the computation with its list, the
// save menu and the table window (zw_output.cpp).
//
// Work areas while it runs: 1 the indicator-value table (in place of the
// shared species list), 2 the assignment table, 8 the result table; the
// file set's tables stay where the file-set dialogue put them.  The function
// runs once per program run: the relevé list ends the program when it
// returns.
#include <optional>
#include <string>

#include "indicator/indicator_values.h"

namespace orvex::indicator {

inline constexpr int kAreaTable = 1;    // indicator-value table
inline constexpr int kAreaAssign = 2;   // assignment table
inline constexpr int kAreaResult = 8;   // result table

// The function's state record, set up anew by each O5ZEIGW.
struct ZwState {
  // Table and assignment choices.
  std::string ZWDATEI;
  std::string ZWDTITEL;
  int ZWZUORDART = 1;  // species missing: 1 ask, 2 assign nothing
  int ZWZUORDSCH = 2;  // layer missing: 1 ask, 2 best layer
  // Output settings.
  Weighting weights;         // BRBLTRAN1 / BRBLTRAN2
  std::string GEW_STRING;
  std::string ZWAUSGSCH = "F         ";
  std::string ZWAUSGTREN = "\xC4";
  std::string ZWAUSGVOR = "N";
  int ZWDIAGMAX = 24;
  int ZWDIAGZEIL = 6;
  int ZWDIAGZEIC = 1;
  int ZAAUSGABE = 1;  // 1 full list, 2 diagram only
  // Files of the run (DOS names): the list file of the last computation.
  std::string list_file;
};
ZwState& zw_state();
// Initial values; ZWDATEI is Zwerte94.o5z when the current directory holds
// it, otherwise the same name in the program directory.
void reset_zw_state();

// Entry of the function: the entry menu.  Returns when the user leaves it
// or after the assignment run and its outputs.
void O5ZEIGW();

// The table chooser over "*.o5z" in the current directory.
struct ChosenTable {
  std::string name;
  std::string title;
};
std::optional<ChosenTable> ZWD_LADEN();

// The assignment run; true when it ended normally and the output options
// follow.
bool ZWZUORDNEN();

// How the manual dialog ended.
enum class DialogEnd { kAbort, kDone, kBack };
// The manual dialog for the assignment table's current pair, with the
// indicator-value table's current entry highlighted.
DialogEnd ZW_AUSWAHL();
// Key handler of the dialog's browse.
int ZWZUORDFUN(int mode, int column);

// Output options, computation and list, save menu, table window.
void ZWAUSGMENU();
void ZW_GEWICHT();
void ZWAUSGABE();
bool ZWAUSGSPEI();
void DBFFENSTER(const std::string& title);

}  // namespace orvex::indicator
