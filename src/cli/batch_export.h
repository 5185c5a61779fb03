#pragma once
// One export of `orvex export`: opens the file set as a batch run, builds
// the raw table with the preparation choices of the request, runs the
// format's writer with the request's choices and writes its files (or
// standard output).  The bytes are the writers' own, so a file equals the
// one the export screens write for the same choices.
#include <iosfwd>

#include "cli/export_request.h"

namespace orvex::cli {

// Throws Failure; on success every file of the export has been written.
// Missing species codes and other notes go to `err`; `out` receives the
// file of `-o -`.
void run_export(const ExportRequest& request, std::ostream& out, std::ostream& err);

}  // namespace orvex::cli
