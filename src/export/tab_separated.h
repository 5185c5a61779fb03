#pragma once
// The tab-separated tables for spreadsheets and word processors: the raw
// table with header data and constancy columns, and the transposed table
// with one line per relevé.  Writers only (bytes out); the option screens
// are in export_screens.h.
#include <ctime>
#include <string>
#include <vector>

#include "export/raw_table.h"

namespace orvex::exports {

// A header item of the relevés (type C or N): its label and, per included
// relevé in column order, the stored value.
struct TabHeaderLine {
  std::string label;
  std::vector<std::string> values;
};

struct TabTableOptions {
  std::string fileset_name;     // the file set's file name without directory
  std::string title;            // DATEITITEL
  std::tm when{};               // the program's clock
  std::string empty_cell = "."; // for a blank cell; blanks removed first
  std::vector<TabHeaderLine> header;
};

// Constancy percentage (rounded half up) and class of a row.
long constancy_percent(long stet, long releves);
const char* constancy_class(long percent);

// The tab-separated raw table: lines end in CR LF, no end-of-file byte.
// Selects order 2 (layer and constancy) and lists the rows with blank mark.
std::string tab_separated_table(RawTable& table, const TabTableOptions& options);

// The transposed table in the current order: "ARTNAME" and the species
// labels, then one line per relevé column.  Lines end in CR LF and the text
// ends with one end-of-file byte.
std::string transposed_table(const RawTable& table, const std::string& empty_cell);

}  // namespace orvex::exports
