#include "bench_report.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace orvex::bench {

void report(const std::string& name, double value, const std::string& unit, double target,
            bool lower_is_better) {
  bool ok = lower_is_better ? value <= target : value >= target;
  std::printf("BENCH %s %.6g %s target %.6g %s\n", name.c_str(), value, unit.c_str(), target,
              ok ? "ok" : "MISSED");
  std::fflush(stdout);
}

std::string data_dir() {
  const char* env = std::getenv("ORVEX_BENCH_DIR");
  std::string dir = env && *env ? env : "bench-data";
  std::filesystem::create_directories(dir);
  return dir;
}

double peak_rss_mb() {
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

}  // namespace orvex::bench
