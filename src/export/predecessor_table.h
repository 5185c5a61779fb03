#pragma once
// The predecessor version's relevé table: a dBase III table with one record
// per species line of an included relevé.
//
//   BRBL     C 4   cover value
//   STR      C 1   the user's layer code of the line
//   GATTUNG  C 16  the name up to its first blank (empty without a blank)
//   ART      C 16  the rest after the first blank (the whole name without)
//   AUFN     N 4   the relevé's record number in the relevé table
#include <string>
#include <string_view>

#include "export/export_sources.h"
#include "export/raw_table.h"

namespace orvex::exports {

inline constexpr long kMaxPredecessorAufn = 9999;

// Genus and the rest of a species name, each cut to 16 characters.
void split_species_name(std::string_view name, std::string& gattung, std::string& art);

// The name the table is written under: ".DBF" added when the name has no
// extension.
std::string predecessor_table_name(const std::string& dos_name);

// The first included relevé whose record number does not fit AUFN's four
// places, or nullptr.  Such a table would merge relevés, so it is refused.
const ReleveRecord* releve_beyond_aufn(const ExportSources& src);

// Creates the table at the host path (replacing a file there) with the
// records of every included relevé's lines; `src` needs the lines.
void write_predecessor_table(const std::string& host_path, const ExportSources& src);

// What the screen shows while writing: per relevé a new line with its code
// and " : ", then one "." per species line.
std::string predecessor_progress(const ExportSources& src);

// The export screen.
void EXPORVEX4();

}  // namespace orvex::exports
