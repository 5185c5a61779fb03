#pragma once
// Species data entry of one relevé: loading its lines into the
// current-relevé work table (area 2), the entry screen with abbreviation
// search over the internal and the shared species list, and saving the work
// table back into the relevé data.
#include <string>
#include <string_view>

namespace orvex::releve {

// Empties the work table and copies the relevé's lines into it in stored
// order, numbered 1, 2, 3 ..., layers as user codes, AAZEILE built.
void load_releve(std::string_view code);

// The entry screen; "NE" when left through " << Zurück zur Aufnahmenliste  ",
// "MM" otherwise.
std::string entry_screen();

// Writes the work table back as the lines of relevé `code` (sorted by name
// and layer, numbered without gaps, reusing the relevé's old lines and free
// lines before appending, surplus lines freed), updates DATENZAHL and
// ARTENZAHL, flushes all tables.  An interrupted save leaves the relevé with
// either its old or its new lines.
void save_releve(std::string_view code);

// Warning tones: 1 = 80 Hz; 2 = 380 then 80 Hz; 3 = 80 then 180 Hz; other =
// 2000 Hz; one tick each.  Returns an empty text.
std::string warning_tone(int kind);

}  // namespace orvex::releve
