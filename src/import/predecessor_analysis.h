#pragma once
// The predecessor table's records and what the import makes of them: the
// five fields it needs, the groups of consecutive records with one relevé
// number, the analysis before anything is written (repeated numbers, codes
// the file set has, codes that break the rules, layers and cover values of
// the source) and the species names and layers of the converted lines.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "import/import_codes.h"

namespace orvex::store {
struct RecordLayout;
}

namespace orvex::import {

// The fields a predecessor table must have, in the order they are named.
inline constexpr const char* kPredecessorFields[] = {"AUFN", "GATTUNG", "ART", "STR", "BRBL"};

// The names of kPredecessorFields the layout lacks (case-insensitive), in
// that order; empty when the table can be read.
std::vector<std::string> missing_predecessor_fields(const store::RecordLayout& layout);

// One species line of the source, as stored (fields without their trailing
// blanks).
struct PredecessorRecord {
  long long number = 0;  // AUFN
  std::string genus;     // GATTUNG
  std::string epithet;   // ART
  std::string layer;     // STR, as the user typed it
  std::string cover;     // BRBL
};

// Consecutive records with the same number.
struct PredecessorGroup {
  long long number = 0;
  std::string code;
  std::size_t first = 0;  // index of its first record
  std::size_t count = 0;
};

struct PredecessorAnalysis {
  std::vector<PredecessorGroup> groups;
  // Text lists as the screens show them.
  std::string seen;       // each number as 4 characters + ","
  std::string conflicts;  // "   5, " for a repeated number, the code + ", " for an existing one
  std::string invalid;    // codes that break the rules, each + ", "
  std::vector<std::string> layers;  // distinct STR values, first occurrence first
  std::string covers;     // " " + trimmed BRBL per distinct value, first occurrence first
  int repeated = 0;       // numbers met again after another number
  int existing = 0;       // codes the file set has
  int bad_codes = 0;      // codes that break the rules
  int covers_outside = 0; // cover values outside the file set's scale

  // The stop of pass 1, 0 when the import may go on: 1 repeated numbers,
  // 2 existing codes, 3 invalid codes, 4 cover values outside the scale.
  int stop() const;
};

// Pass 1 over the records in physical order.  `scale` is the file set's
// DECKDISKRL (empty: every cover value is allowed).
PredecessorAnalysis analyse_predecessor(const std::vector<PredecessorRecord>& records,
                                        std::string_view project, const ExistingCodes& existing,
                                        std::string_view scale);

// The species name of a line: genus and epithet without trailing blanks,
// joined by one blank; the epithet alone when the genus is empty (the
// predecessor export leaves the genus empty for a name without a blank).
std::string predecessor_species_name(std::string_view genus, std::string_view epithet);

// Source layer (STR as typed) -> stored layer letter A-J.
using LayerMapping = std::map<std::string, char>;

// The stored layer letter chosen from one of the ten layer descriptions
// ("A .. Baumschicht 1" -> 'A').
char layer_letter_of_description(std::string_view description);

}  // namespace orvex::import
