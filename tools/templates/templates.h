#pragma once
// The files an installation ships beside the program, defined in code and
// written through the table engine: the configuration table ORVEX5.INI, the
// five empty templates of a new file set (o5O.O5Y, o5K.O5Y, o5H.O5Y,
// o5D.O5Y, o5A.O5Y), the shared species list ORVEX5.O5X and the empty usage
// log log/orvex5.log.  The build-time tool (tools/orvex_gen) writes them into
// the program directory and builds the demo workspace; tests use the same
// functions to prepare a program directory of their own.
//
// Choices made here, as the program's files are shipped:
//
// * ORVEX5.INI is a dBase table with the four path fields OVXPFADSYS,
//   OVXPFADWRK, OVXPFADDAT, OVXPFADART (C 128, so that deep absolute paths
//   fit) and one record.  The work path is never left empty: an empty one
//   means "C:\TEMP", which on this host is /TEMP and needs root to create.
//   The program directory's INI therefore names the "tmp" subdirectory of the
//   program directory, and a demo workspace's INI names its own "tmp"; both
//   are written as absolute DOS names (drive C: = the host root) and the
//   directories are created with the tables.  The system and species-list
//   paths name the program directory; the data path stays empty.
// * o5O.O5Y holds one options record: no title, EXTARTLIST "ORVEX5.O5X"
//   (relative, so the opening finds the shipped list in the program
//   directory when the file set's directory has none), the layer scale
//   STRSKALA "ADFG" with the user codes STRDISKRLI "BSKM" (B tree layer,
//   S shrub layer, K herb layer, M mosses and lichens), the Braun-Blanquet
//   cover scale " r + 1 2m 2a 2b 3 4 5", sociability one character,
//   vitality none.
// * o5K.O5Y holds the default header items (default_header_items()): date,
//   author, locality, map grid square, geographic coordinates, altitude,
//   aspect, slope, plot area, total and layer covers, layer heights and
//   remarks, grouped by caption rows.  No item is wider than 40 characters,
//   so that the header editor's columns (label 22, edit buffer 40, type,
//   width, decimals) fit one screen.  Caption rows have an empty FIELD_NAME,
//   FIELD_LEN 0, their caption as label without the colon (they label a
//   group, not a value) and the exclusion mark "x".  The date is a C item
//   with the template 9999.99.99: a D item would be neither loaded nor saved
//   by the header editor.
// * o5H.O5Y has one C column per C/N item, FIELD_LEN wide, after the fixed
//   fields; LANGTITEL is 61 wide (9 + kTitleWidth: a 52-character free
//   title).
// * Widths the tables leave open: EXTARTLIST 80, ZUSATZ1 10, DATENZAHL and
//   ARTENZAHL 4, TEMPORD and SORTORD 6, STET 6, K_BEZEICHN 22, KEDEINGABE
//   40, K_EXPCODE 8, KEDITPICT 40.
// * ORVEX5.O5X: ARTNAME C 50, SPCODE1 C 8; record 1 is the title record
//   (from species_title.txt, first character blank), then the species of
//   species.txt in its order.  The index files IX1/IX2 are not shipped: the
//   first opening builds them; writing the list removes stale ones.
// * log/orvex5.log: USERID C 20, DATUM C 19, STATID N 4 (station numbers
//   0..9999), LIZ C 80; written only when missing, so a rebuild never wipes
//   an installation's log.
//
// All directory arguments are host paths; the data directory holds
// species.txt, species_title.txt and demo_releves.txt (UTF-8).
#include <stdexcept>
#include <string>
#include <vector>

#include "store/dbf_table.h"

namespace orvex::fileset {

// A data file is missing or does not follow its format.
class TemplateDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ------------------------------------------------------------ definitions

inline constexpr const char* kIniName = "ORVEX5.INI";
inline constexpr const char* kSpeciesListName = "ORVEX5.O5X";
inline constexpr const char* kLogDirName = "log";
inline constexpr const char* kLogName = "orvex5.log";
// Template file of a table letter of "OKHDA": "o5" + letter + ".O5Y".
std::string template_name(char letter);

inline constexpr int kPathWidth = 128;
// Free title inside LANGTITEL: 52 fits the relevé menu's box (shown and
// edited from column 23 inside a box ending at column 75) and lets the
// relevé list show mark, LANGTITEL and both counts in its 75 columns.
inline constexpr int kTitleWidth = 52;
inline constexpr int kLabelWidth = 22;        // K_BEZEICHN
inline constexpr int kEditBufferWidth = 40;   // KEDEINGABE, also the widest item

// The options record of a new file set.
inline constexpr const char* kDefaultExtArtList = "ORVEX5.O5X";
inline constexpr const char* kDefaultLayerScale = "ADFG";
inline constexpr const char* kDefaultLayerCodes = "BSKM";
inline constexpr const char* kDefaultCoverScale = " r + 1 2m 2a 2b 3 4 5";
inline constexpr int kDefaultSociability = 1;
inline constexpr int kDefaultVitality = 0;

// One default header item.  Texts are UTF-8 here and code page 437 in the
// table; `label` is stored right-aligned in kLabelWidth.
struct HeaderItem {
  const char* name;   // relevé-table column; empty on caption rows
  char type;          // 'C', 'N' or 'X'
  int len;
  int dec;
  const char* label;  // with its colon (captions without)
  const char* expcode;
  const char* picture;
};
const std::vector<HeaderItem>& default_header_items();

// Field lists of the tables (in table order).
std::vector<store::FieldSpec> ini_fields();
std::vector<store::FieldSpec> options_fields();         // .O5O
std::vector<store::FieldSpec> header_def_fields();      // .O5K
std::vector<store::FieldSpec> releve_fields();          // .O5H, header columns included
std::vector<store::FieldSpec> releve_data_fields();     // .O5D
std::vector<store::FieldSpec> internal_species_fields(); // .O5A
std::vector<store::FieldSpec> species_list_fields();    // .O5X
std::vector<store::FieldSpec> log_fields();

// ------------------------------------------------------------ writers

// ORVEX5.INI in `dir` with its work path set to `work_dir` (both host
// paths; the work directory is created).  The paths are stored in DOS
// spelling through the current drive table.  Throws TemplateDataError when a
// path does not fit its field.
void write_ini(const std::string& dir, const std::string& work_dir);

// The five templates o5?.O5Y in `dir`.
void write_templates(const std::string& dir);

// `dir`/ORVEX5.O5X from the data directory; removes ORVEX5.IX1/.IX2 beside
// it, whose keys would no longer match.  Returns the number of species.
int write_species_list(const std::string& dir, const std::string& data_dir);

// `net_dir`/log/orvex5.log, empty, unless it exists.
void write_usage_log(const std::string& net_dir);

// Everything a program directory holds: ORVEX5.INI (work path dir/tmp), the
// templates, the species list and the usage log (the program directory is
// the default network location), and the indicator-value function's
// templates and example table (indicator/indicator_files.h).
void write_program_files(const std::string& dir, const std::string& data_dir);

// A demo workspace in `dir`: ORVEX5.INI with the work path dir/tmp, the
// example indicator-value table and the file set DEMO (DEMO.O5O ... DEMO.O5A) with the relevés of
// demo_releves.txt.  The file set names the species list "ORVEX5.O5X"
// (found in the program directory).  Returns the number of relevés.
int write_demo(const std::string& dir, const std::string& data_dir);

}  // namespace orvex::fileset
