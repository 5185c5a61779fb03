#pragma once
// Creating and opening a file set: the opening dialogue (chooser, new set or
// existing one), the opening itself with its progress gauge (the five tables
// and the shared species list in their work areas, orderings, format checks,
// the internal species list refreshed, the work table created), and the
// in-use mark of the shared species list.
#include <string>

namespace orvex::fileset {

// The file chooser, then a new set or the chosen one opened.  True when a
// file set is open afterwards; on true the settings record's AUFNLIDB holds
// the options table's path and AUFNLI its file name.  Esc in the chooser
// returns false and leaves an open set untouched.
bool DATEIOEFFN();

// The new-file-set form: name (validated by NEUDATVALI) and title; copies the
// five templates from the program directory (existing tables are kept, with
// a message), stores the title.  Returns the base name, empty on Esc or an
// empty name.
std::string NEUDAT();

// Validation of the name field: a valid DOS file name without ".".
// Otherwise " Ungültiger Dateiname! " at (row, 27) and false.
bool NEUDATVALI(int row, int col, const std::string& name);

// Opens the file set whose options table is `path` (DOS name).  Returns the
// path on success and an empty string on failure: the shared species list
// could not be found or opened.  After a failure no file set is open any
// more (the options table alone stays in area 6), so a caller that had a set
// open before must not go on with its tables: see fileset_open().
// A relevé table without TEMPORD ends the program (O5QUIT(2)).
std::string DATEILADEN(const std::string& path);

// Step 4 of the opening: the shared species list named by the options
// table (`stored`, its EXTARTLIST), then the same name in the program
// directory, then the file name at the network location with shared
// opening, into area 1.  The path that worked goes into the settings
// record's EXTARTLIST.  1 on success, otherwise the last dbuse result (-1
// missing, -2 held by another program).
int open_species_list(const std::string& stored);

// True while the relevé table, the relevé data and the internal species list
// are open (areas 3, 4 and 7): after a failed DATEILADEN this is false.
bool fileset_open();

// Recounts STET of the internal species list from the relevé data, adds the
// names it lacks and marks the unused ones deleted.  Not quiet: the relevé
// code being counted shows at row 13, column 60.
void MAKEO5A(bool quiet = true);

// (Re)creates the empty current-relevé work table in area 2 with its
// ordering "ARTNAME+STR" (both in temporary files).
void LADENO5W();

}  // namespace orvex::fileset
