#pragma once
// What the text lists, the predecessor table and the special formats read of
// the open file set besides the raw table: the relevé table's records with
// their header values, the header definitions, the relevés' species lines,
// the file-set title and the layer scale.  The writers take these values;
// only the screens fill them from the work areas (read_export_sources).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::exports {

// One header field of the header-definition table, in its order.
struct HeaderField {
  char type = 'C';        // FIELD_TYPE as stored ("C", "N", "D", "X", "c", "n")
  std::string name;       // FIELD_NAME, trimmed
  std::string label;      // K_BEZEICHN as stored
};

// One species line of a relevé, as the relevé-data table holds it.
struct SpeciesLine {
  std::string name;   // ARTNAME, trailing blanks removed
  char str = 'F';     // stored layer letter
  std::string deck;   // DECK as stored (4)
  std::string soz;    // DECK_SOZ as stored
  std::string vit;    // DECK_VIT as stored
  std::string code;   // SPCODE1 as stored (8)
};

// One record of the relevé table.
struct ReleveRecord {
  uint32_t recno = 0;          // record number in the relevé table
  std::string code;            // ORIG_AUFNR as stored (8)
  std::string langtitel;       // LANGTITEL in full field width
  bool excluded = false;       // SELEKTIERT not blank
  std::string datenzahl;       // DATENZAHL as stored (right-aligned)
  std::string artenzahl;       // ARTENZAHL as stored
  std::vector<std::string> header_values;  // one per HeaderField, as stored; "" when absent
  std::vector<SpeciesLine> lines;          // in line-number order
};

// The file set's facts the headers of the files name.
struct FileSetFacts {
  std::string file_name;   // AUFNLI: the options table's name without directory
  std::string title;       // DATEITITEL in full field width
  std::string strskala;    // STRSKALA, trailing blanks removed
  std::string strdiskrli;  // STRDISKRLI as stored
  // The user's layer code of an internal letter, blank when it has none.
  char user_layer(char letter) const;
};

struct ExportSources {
  FileSetFacts facts;
  std::vector<HeaderField> header_fields;
  std::vector<ReleveRecord> releves;   // every record of the relevé table, physical order
  // The included relevés (blank exclusion mark) in physical order.
  std::vector<const ReleveRecord*> included() const;
};

// Which parts read_export_sources fills (the lines of a large file set are
// only read by the formats that write them).
struct SourceParts {
  bool header_values = false;
  bool lines = false;
};

// Reads the open file set's tables (areas 3..7) into values; the selected
// work area is kept.  Deleted records are skipped; free lines belong to no
// relevé.
ExportSources read_export_sources(SourceParts parts);

// A relevé note file: the relevé code followed by ".TXT" in the current
// directory, found regardless of case; its bytes, or nothing.
std::optional<std::string> read_note_file(std::string_view releve_code);

// A number as stored in a numeric field (right-aligned) without its leading
// and trailing blanks.
std::string number_field_text(std::string_view stored);

}  // namespace orvex::exports
