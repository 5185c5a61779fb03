#pragma once
// The data model of a file set as the code sees it: the fixed work areas,
// table extensions, field names, the markers every screen relies on, the
// ordering key texts, the current-relevé work table's definition text and its
// display line.  The relevé code's rules themselves live in
// fileset/codes.h; the helpers here only add what the tables need
// (search keys, the relevé title inside LANGTITEL, the name part stored from
// a species-list entry).
#include <functional>
#include <string>
#include <string_view>

#include "fileset/codes.h"

namespace orvex::store {
class Area;
}

namespace orvex::fileset {

// ------------------------------------------------------------ work areas
// Every procedure addresses the open tables by these numbers.
inline constexpr int kAreaSpecies = 1;     // shared species list (.O5X)
inline constexpr int kAreaWork = 2;        // config table at start, then the work table
inline constexpr int kAreaInternal = 3;    // internal species list (.O5A)
inline constexpr int kAreaReleve = 4;      // relevé table (.O5H)
inline constexpr int kAreaHeaderDef = 5;   // header-definition table (.O5K)
inline constexpr int kAreaOptions = 6;     // file-set options table (.O5O)
inline constexpr int kAreaData = 7;        // relevé-data table (.O5D)
inline constexpr int kAreaScratch = 8;     // usage log, import sources, export targets
inline constexpr int kAreaChooser = 9;     // titles read by the file chooser

// ------------------------------------------------------------ files
inline constexpr const char* kExtOptions = "O5O";
inline constexpr const char* kExtReleve = "O5H";
inline constexpr const char* kExtHeaderDef = "O5K";
inline constexpr const char* kExtData = "O5D";
inline constexpr const char* kExtInternal = "O5A";
inline constexpr const char* kExtSpeciesList = "O5X";
inline constexpr const char* kExtNameIndex = "IX1";
inline constexpr const char* kExtCodeIndex = "IX2";
// The order in which a new set's tables are copied from the templates.
inline constexpr const char* kTableLetters = "OKHDA";

// `path` up to and including its last "." ("D:\X\PROJ.O5O" -> "D:\X\PROJ.");
// a path without "." gets one appended.
std::string base_path(std::string_view path);
// The two index files beside a shared species list: base_path + IX1 / IX2.
std::string name_index_path(std::string_view list_path);
std::string code_index_path(std::string_view list_path);

// ------------------------------------------------------------ field names
namespace fld {
// options table
inline constexpr const char* DATEITITEL = "DATEITITEL";
inline constexpr const char* EXTARTLIST = "EXTARTLIST";
inline constexpr const char* STRSKALA = "STRSKALA";
inline constexpr const char* STRDISKRLI = "STRDISKRLI";
inline constexpr const char* DECKDISKRL = "DECKDISKRL";
inline constexpr const char* DECKSOZ = "DECKSOZ";
inline constexpr const char* DECKVIT = "DECKVIT";
inline constexpr const char* ZUSATZ1 = "ZUSATZ1";
// relevé table
inline constexpr const char* SELEKTIERT = "SELEKTIERT";
inline constexpr const char* ORIG_AUFNR = "ORIG_AUFNR";
inline constexpr const char* LANGTITEL = "LANGTITEL";
inline constexpr const char* DATENZAHL = "DATENZAHL";
inline constexpr const char* ARTENZAHL = "ARTENZAHL";
inline constexpr const char* TEMPORD = "TEMPORD";
inline constexpr const char* SORTORD = "SORTORD";
// header-definition table
inline constexpr const char* FIELD_NAME = "FIELD_NAME";
inline constexpr const char* FIELD_TYPE = "FIELD_TYPE";
inline constexpr const char* FIELD_LEN = "FIELD_LEN";
inline constexpr const char* FIELD_DEC = "FIELD_DEC";
inline constexpr const char* K_BEZEICHN = "K_BEZEICHN";
inline constexpr const char* KEDEINGABE = "KEDEINGABE";
inline constexpr const char* K_EXPCODE = "K_EXPCODE";
inline constexpr const char* KEDITPICT = "KEDITPICT";
// relevé data, species lists, work table
inline constexpr const char* AUFNCODE = "AUFNCODE";
inline constexpr const char* ALFDNR = "ALFDNR";
inline constexpr const char* ARTNAME = "ARTNAME";
inline constexpr const char* SPCODE1 = "SPCODE1";
inline constexpr const char* STR = "STR";
inline constexpr const char* DECK = "DECK";
inline constexpr const char* DECK_SOZ = "DECK_SOZ";
inline constexpr const char* DECK_VIT = "DECK_VIT";
inline constexpr const char* STET = "STET";
inline constexpr const char* AAZEILE = "AAZEILE";
}  // namespace fld

// ------------------------------------------------------------ markers
inline constexpr const char* kExcludedMark = "x";        // SELEKTIERT
inline constexpr const char* kFreeLineCode = "########"; // AUFNCODE of a free line
// Packing drops every line whose code begins with this.
inline constexpr const char* kFreeLinePrefix = "####";
inline constexpr char kInUseMark = '!';                  // first char of record 1's ARTNAME

// ------------------------------------------------------------ orderings
inline constexpr const char* kKeySpeciesByName = "upper(ARTNAME)";   // IX1, and the .O5A
inline constexpr const char* kKeySpeciesByCode = "upper(SPCODE1)";   // IX2
inline constexpr const char* kKeyReleveData = "upper(AUFNCODE)+str(ALFDNR,4)";
inline constexpr const char* kKeyInternal = "upper(ARTNAME)";
inline constexpr const char* kKeyWork = "ARTNAME+STR";

// ------------------------------------------------------------ work table
// Field order matters: browses of all columns show AAZEILE first.
inline constexpr const char* kWorkTableDefinition =
    "AAZEILE,C,70.0;ALFDNR,N,4.0;SPCODE1,C,8.0;DECK,C,4.0;STR,C,1.0;"
    "ARTNAME,C,50.0;DECK_SOZ,C,2.0;DECK_VIT,C,1.0";
inline constexpr int kDisplayLineWidth = 70;
inline constexpr int kNameWidth = 50;
inline constexpr int kDeckWidth = 4;
inline constexpr int kSozWidth = 2;
inline constexpr int kVitWidth = 1;

// The work table's display line: layer code, blank, cover + sociability +
// vitality (each trimmed) padded to the sum of their widths, blank, the name
// padded to 50, the code; cut to 70.  Species entry passes the file set's
// own sociability and vitality widths (DECKSOZ, DECKVIT), so the names line
// up for them; the default is the fields' widths (4 + 2 + 1).
std::string AAZEILE(std::string_view layer, std::string_view deck, std::string_view soz,
                    std::string_view vit, std::string_view name, std::string_view code,
                    int soz_width = kSozWidth, int vit_width = kVitWidth);

// ------------------------------------------------------------ codes and names
// Search key of a relevé's lines in the relevé-data ordering: the upper-cased
// code (eight characters) alone finds all its lines; with a line number the
// key is the full "upper(AUFNCODE)+str(ALFDNR,4)".
std::string releve_lines_key(std::string_view code);
std::string releve_line_key(std::string_view code, int line);

// Walks one relevé's lines: the relevé-data area `data` (its ordering by
// code and line number controlling) is moved onto each line of relevé
// `code` in turn, compared regardless of case, and f is called; f returns
// false to stop.  Returns the number of lines f was called for.
int for_each_line(store::Area& data, std::string_view code,
                  const std::function<bool(store::Area&)>& f);

// The part of a species-list name stored in a relevé: up to the first "{",
// trailing blanks removed ("Carex flacca {blaugrün}" -> "Carex flacca").
std::string stored_species_name(std::string_view name);

// LANGTITEL: the code, one blank, the free title; the title is the part from
// the tenth character on.
std::string make_langtitel(std::string_view code, std::string_view title);
std::string langtitel_title(std::string_view langtitel);

}  // namespace orvex::fileset
