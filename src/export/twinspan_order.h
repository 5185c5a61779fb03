#pragma once
// Reading a TWINSPAN listing back: the order of the species and of the
// samples (relevés) that TWINSPAN printed, matched to the raw table's
// species labels and the relevé codes.
//
// The listing is outside input: it may be cut short, hold binary bytes,
// have lines of any length or numbers that are not numbers.  The reader
// keeps only what the two sections give (each line cut to 120 characters)
// and never fails on what it finds; a listing without a section gives the
// stop message of that section.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "export/raw_table.h"

namespace orvex::exports {

struct TwiEntry {
  std::string number;  // TWINSPAN's own number, the slot's first 5 characters
  std::string name;    // 9 characters (species) or 8 (samples)
};

struct TwiListing {
  bool has_species = false;
  bool has_samples = false;
  std::vector<TwiEntry> species;
  std::vector<TwiEntry> samples;
};

// The reader's line width.
inline constexpr size_t kTwiLineWidth = 120;

// Reads a listing from its bytes (up to an end-of-file byte 26) or from an
// open file, line by line.
TwiListing parse_twi(std::string_view bytes);
TwiListing read_twi(std::FILE* f);

// The species code of a species entry: the name's first four and last four
// characters ("Abie alba" -> "Abiealba").
std::string twi_species_code(std::string_view name9);

enum class TwiStop {
  kDone,
  kNoSpecies,        // "Order of Species nicht gefunden!": nothing changed
  kSpeciesNotFound,  // a code without a row: species order partly given
  kNoSamples,        // "Order of Samples nicht gefunden!": species done
  kReleveNotFound,   // a relevé code without a relevé: relevé order partly given
};

struct TwiImport {
  TwiStop stop = TwiStop::kDone;
  // The protocol's lines (without line ends), as TWI-O5.TXT receives them;
  // empty for kNoSpecies, where no protocol is written.
  std::vector<std::string> protocol;
  // SORTORD per relevé of the relevé table; empty when the samples section
  // was not reached (the relevés stay as they are).
  std::vector<long> sortord;
};

// Takes the listing's orders over: TWINORD of the raw table's rows (-1 for
// the rows not listed, 1, 2, ... in listing order; the first row in the
// current order whose species label equals the code, excluded or not), and
// SORTORD of the relevé table's relevés (codes in physical order, excluded
// relevés included, matched exactly).
TwiImport import_twinspan_order(const TwiListing& listing, RawTable& table,
                                const std::vector<std::string>& releve_codes);

}  // namespace orvex::exports
