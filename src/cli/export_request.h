#pragma once
// The command line of `orvex export`, parsed into the choices the export
// screens offer.  Parsing is pure: it checks the syntax and ranges of every
// option and whether the format takes it; what depends on the file set
// (species names, layers) is checked when the export runs.
#include <optional>
#include <string>
#include <vector>

#include "export/cornell.h"
#include "export/raw_table.h"
#include "export/syntax.h"

namespace orvex::cli {

enum class Format {
  kCornellTwinspan,
  kCornellCanoco,
  kCornellVtab,
  kCornellHeader,
  kTable,
  kTransposed,
  kSyntax,
  kReleveList,
  kSpeciesList,
  kTitles,
  kPredecessor,
  kTabEspresso,
  kMulva,
  kVegi,
  kLongCsv,
  kHeaderCsv,
};

// Options a format takes (bits).
enum Option : unsigned {
  kOptRows = 1u << 0,          // --order, --exclude-ge/-le, --exclude
  kOptCover = 1u << 1,         // --cover
  kOptSyntaxDigits = 1u << 2,  // --syntax-digits
  kOptVegiDigits = 1u << 3,    // --vegi-digits
  kOptEmptyCell = 1u << 4,     // --empty-cell
  kOptTitle = 1u << 5,         // --title
  kOptTwinspan = 1u << 6,      // --twinspan
  kOptNames = 1u << 7,         // --names, --no-names
  kOptHeaderFields = 1u << 8,  // --header-fields
};

struct FormatInfo {
  const char* name;
  Format format;
  bool text;             // may be written to standard output
  unsigned options;      // Option bits
  const char* summary;   // for --help (UTF-8)
};

// Every format in the order --help lists them.
const std::vector<FormatInfo>& formats();
const FormatInfo* find_format(const std::string& name);

// A species row to exclude: its name, and the user's layer code when only
// the row of that layer is meant.
struct NameExclusion {
  std::string name;            // code page 437
  std::optional<char> layer;   // user layer code
};

struct ExportRequest {
  const FormatInfo* format = nullptr;
  std::string fileset;          // host path of the .O5O
  std::string output;           // host path, "-" for standard output
  // Preparation step.
  exports::RowOrder order = exports::RowOrder::kLayerConstancy;
  long exclude_ge = 99999;      // U: constancy >= this ...
  long exclude_le = 0;          // ... or <= this
  std::vector<NameExclusion> exclude_names;
  // Format choices.
  std::optional<exports::CoverTransform> cover;
  std::optional<exports::SyntaxDigits> syntax_digits;
  std::vector<std::pair<char, char>> vegi_digits;  // (stored layer letter, digit)
  std::optional<std::string> empty_cell;           // code page 437, one character or empty
  std::optional<std::string> title;                // code page 437
  std::optional<std::string> twinspan;             // host path of the listing
  std::optional<std::string> names;                // host path of the names file
  bool no_names = false;
  std::optional<std::vector<std::string>> header_fields;  // code page 437
};

// Parses the arguments after "export".  Throws Failure{kExitUsage} naming
// the problem.
ExportRequest parse_export_args(const std::vector<std::string>& args);

// The usage text of `orvex --help` (UTF-8).
std::string usage_text();

}  // namespace orvex::cli
