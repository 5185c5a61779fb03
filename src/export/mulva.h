#pragma once
// MULVA-5: a tab-separated table with the relevé codes and the header data
// on top and one line per species and layer, in a file without extension.
#include <string>

#include "export/export_sources.h"
#include "export/raw_table.h"

namespace orvex::exports {

struct MulvaText {
  std::string text;
  long site_factors = 0;  // header-data lines
  long species = 0;       // species lines
};

// The table: the relevé codes in columns 3, 4, ... of the first line, one line
// per header field of type C or N (either case) with its label in column 2,
// then the rows with blank mark in order 2, numbered, with their cells.
// `src` needs the header values.
MulvaText mulva_text(const RawTable& table, const ExportSources& src);

// The export screen.
void EXPMULVA5();

}  // namespace orvex::exports
