#pragma once
#include <string>

namespace orvex::bench {

// Prints one figure as "BENCH <name> <value> <unit> target <target> <ok|MISSED>".
// lower_is_better decides which side of the target counts as met.
void report(const std::string& name, double value, const std::string& unit, double target,
            bool lower_is_better = true);

// Working directory for generated benchmark data (ORVEX_BENCH_DIR or build/bench-data).
std::string data_dir();

// Peak resident set size of this process in megabytes.
double peak_rss_mb();

}  // namespace orvex::bench
