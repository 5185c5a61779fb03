/*
 * Shared helpers for the benchmark programs: a result line printed against a target, the data
 * directory, wall time, processor time and peak memory of the process, and reproducible
 * species-name lists. The timing helpers are independent of each other; callers pair a
 * steady_clock start with seconds_since and take two cpu_seconds readings to get a difference.
 */
#include "bench_report.h"

#include <sys/resource.h>

#include <algorithm>
#include <random>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace orvex::bench {

void report(const std::string& name, double value, const std::string& unit, double target,
            bool lower_is_better) {
  // A value exactly equal to the target counts as met in both directions.
  bool ok = lower_is_better ? value <= target : value >= target;
  std::printf("BENCH %s %.6g %s target %.6g %s\n", name.c_str(), value, unit.c_str(), target,
              ok ? "ok" : "MISSED");
  // Flushing after each line makes every figure visible at once when stdout is a pipe or file.
  std::fflush(stdout);
}

std::string data_dir() {
  const char* env = std::getenv("ORVEX_BENCH_DIR");
  // An unset or empty ORVEX_BENCH_DIR falls back to the relative directory "bench-data".
  std::string dir = env && *env ? env : "bench-data";
  std::filesystem::create_directories(dir);
  return dir;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double cpu_seconds() {
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  // Seconds and microseconds are summed separately, so carries work: 1 s 600000 µs user plus 0 s
  // 500000 µs system gives 1 + 1.1 = 2.1.
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

double peak_rss_mb() {
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  // On Linux ru_maxrss is in kilobytes, so dividing by 1024 yields megabytes.
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

std::vector<std::string> species_names(int count, unsigned seed, int min_epithet, bool unique) {
  static const char* genera[] = {"Abies", "Acer", "Agrostis", "Allium", "Alnus", "Anemone",
                                 "Betula", "Bromus", "Carex", "Cirsium", "Festuca", "Galium",
                                 "Hieracium", "Juncus", "Luzula", "Poa", "Quercus", "Rosa",
                                 "Rubus", "Salix", "Sorbus", "Trifolium", "Veronica", "Viola"};
  std::vector<std::string> names;
  std::mt19937 rng(seed);
  // The loop stops on the list size, so exactly `count` names come back; i picks the genus
  // cyclically and gives the unique suffix.
  for (int i = 0; static_cast<int>(names.size()) < count; ++i) {
    std::string epithet;
    const int len = min_epithet + static_cast<int>(rng() % 8);
    for (int k = 0; k < len; ++k) epithet.push_back(static_cast<char>('a' + rng() % 26));
    // For i = 25 the genus is genera[1] ("Acer") and, with `unique`, the name ends in "25", which
    // keeps every name distinct.
    names.push_back(std::string(genera[i % 24]) + " " + epithet + (unique ? std::to_string(i) : ""));
  }
  if (unique) std::sort(names.begin(), names.end());
  return names;
}

}  // namespace orvex::bench
