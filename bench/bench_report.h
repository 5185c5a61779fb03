#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace orvex::bench {

// Prints one figure as "BENCH <name> <value> <unit> target <target> <ok|MISSED>".
// lower_is_better decides which side of the target counts as met.
void report(const std::string& name, double value, const std::string& unit, double target,
            bool lower_is_better = true);

// Working directory for generated benchmark data (ORVEX_BENCH_DIR or build/bench-data).
std::string data_dir();

// Wall-clock seconds since t0.
double seconds_since(std::chrono::steady_clock::time_point t0);

// Processor seconds (user + system) of this process so far: shown beside the
// wall times, which suffer when other work shares the machine.
double cpu_seconds();

// Peak resident set size of this process in megabytes.
double peak_rss_mb();

// Generated species names "Genus epithet" over two dozen common genera:
// `count` names drawn from `seed`, epithets of min_epithet to min_epithet + 7
// letters.  With `unique` each name ends in its number and the list comes
// sorted; otherwise names may repeat and come in drawing order.
std::vector<std::string> species_names(int count, unsigned seed, int min_epithet, bool unique);

}  // namespace orvex::bench
