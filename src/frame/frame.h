#pragma once
// The program's spine: the start sequence, the title screen, temporary files
// and the orderly shutdown.  Every way the program ends is a thrown
// orvex::ProgramExit (see program_entry.h); main() turns it into the exit
// code.
#include <string>
#include <string_view>

namespace orvex::frame {

// Exit codes: an orderly end (O5QUIT, Esc at the title prompt, a cancelled
// file-set dialogue) ends with 0; the error screens and the start without a
// configuration table (a broken installation) end with kErrorExit.
inline constexpr int kOrderlyExit = 0;
inline constexpr int kErrorExit = 1;

// Title screen, configuration table ORVEX5.INI (start directory first, then
// the program directory), start entry of the usage log, paths into the
// settings record, "Weiter mit der Eingabetaste" and one key (Esc ends).
void O5ANCHOR();

// The full title screen: frame, logo and version box, credits.
void TITELBILD();
// The logo and the version box alone.
void TITELBILD1();

// Fills settings().SCHIBEZ with the ten layer descriptions.
void DECKSTR();

// A new, empty, uniquely named "XXXXXXXX.TMP" file in O5TEMPDIR (created on
// demand, the current directory as last resort); returns its full DOS path.
// When no file can be created at all: message, a key, O5QUIT(1).
std::string O5TEMPF();

// Orderly shutdown: "Speichern & Beenden ..." (QM > 1), the species list's
// in-use mark cleared, text-output file and tables closed, "*.tmp" in
// O5TEMPDIR deleted, screen cleared in "w/n" (QM 1: only row 24, so a
// message above stays readable).  Throws ProgramExit{0}.
[[noreturn]] void O5QUIT(int QM = 2);

// Clears the in-use mark of the shared species list in area 1 (first
// character of record 1's ARTNAME set to blank under a record lock).  Does
// nothing when area 1 is empty.
void CLOSEO5X();

// Creates the table `dos_name` from a definition text such as
// "AAZEILE,C,70.0;ALFDNR,N,4.0" through a temporary structure table named by
// O5TEMPF; the new table is left open in the selected area.
void O5DCREATE(const std::string& dos_name, std::string_view definition);

// The program file's date as yyyy.mm.dd (the release date of the title and
// the error screen).
std::string program_date();
// Today's date as yyyy.mm.dd and the clock as hh:mm:ss.
std::string date_text();
std::string time_text();

}  // namespace orvex::frame
