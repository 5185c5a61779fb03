// The exports on the large file set (100,000 relevés, 3,000,000 lines):
// building the raw table of all relevés from the open file set, writing the
// Cornell TWINSPAN file from it, and the tab-separated raw table of 1,000
// relevés by about 2,000 rows.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_report.h"
#include "export/cornell.h"
#include "export/export_menu.h"
#include "export/export_screens.h"
#include "export/raw_table.h"
#include "export/tab_separated.h"
#include "fileset/fileset.h"
#include "fileset/scales.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "platform/dos_path.h"
#include "platform/drives.h"
#include "releve_fileset.h"
#include "store/work_areas.h"

using namespace orvex;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

}  // namespace

int main() {
  const std::string dir = fs::absolute(bench::data_dir() + "/releve_save").lexically_normal().string();
  platform::init_drives("", dir);
  bench::ensure_releve_set(dir, bench::releve_set_names());

  if (!bench::open_bench_set(dir)) return 1;
  const double before_mb = bench::peak_rss_mb();

  // The raw table of all relevés, as the export menu builds it (species
  // codes from the internal list, user layer codes from the options).
  auto t0 = Clock::now();
  double c0 = bench::cpu_seconds();
  const exports::RawTableHooks hooks = exports::file_set_hooks();
  exports::RawTable table = exports::read_raw_table(hooks);
  const double build_s = bench::seconds_since(t0);
  std::printf("raw table build: %.3f s (processor %.3f s)\n", build_s, bench::cpu_seconds() - c0);
  const double peak_mb = bench::peak_rss_mb();
  std::printf("raw table: %ld columns, %ld rows, %zu lines; peak memory %.0f MB (%.0f MB before the build)\n",
              table.counters().ANZAUF, table.counters().ANZART, table.entries_total(), peak_mb, before_mb);
  bench::report("raw_table_build_100k_releves", build_s, "s", 2.0);
  bench::report("raw_table_build_peak_memory", peak_mb, "MB", 1024.0);

  // Cornell TWINSPAN file of the whole table.
  t0 = Clock::now();
  c0 = bench::cpu_seconds();
  exports::CornellOptions o;
  o.title = std::string(50, ' ');
  const std::string cep = exports::cornell_species_file(table, o);
  const int err = exports::write_export_file(platform::dos_name_of(dir + "/tmp/AUFNLIST.CEP"), cep);
  const double cornell_s = bench::seconds_since(t0);
  std::printf("Cornell write: %.3f s (processor %.3f s)\n", cornell_s, bench::cpu_seconds() - c0);
  std::printf("Cornell file %.1f MB (write error %d)\n", static_cast<double>(cep.size()) / 1e6, err);
  bench::report("cornell_twinspan_write_100k_releves", cornell_s, "s", 1.0);

  // Tab-separated table of 1,000 relevés by about 2,000 rows: 60 lines a
  // relevé drawn from 1,000 species in two layers.
  std::mt19937 rng(5);
  const std::vector<std::string> names = bench::releve_set_names();
  std::vector<exports::ReleveValues> rel(1000);
  for (size_t i = 0; i < rel.size(); ++i) {
    rel[i].code = bench::releve_code(static_cast<int>(i));
    for (int k = 0; k < 60; ++k)
      rel[i].lines.push_back({names[rng() % 1000], k % 2 ? 'F' : 'D', "2a", "1", ""});
  }
  exports::RawTable small = exports::build_raw_table(rel, hooks);
  exports::TabTableOptions to;
  to.fileset_name = "BENCH.O5O";
  to.title = "Benchmark";
  t0 = Clock::now();
  c0 = bench::cpu_seconds();
  const std::string tsv = exports::tab_separated_table(small, to);
  exports::write_export_file(platform::dos_name_of(dir + "/tmp/TABELLE1.TXT"), tsv);
  const double tsv_s = bench::seconds_since(t0);
  std::printf("tab-separated write: %.3f s (processor %.3f s)\n", tsv_s, bench::cpu_seconds() - c0);
  std::printf("tab-separated table: %zu relevés x %ld rows, %.1f MB\n", small.column_count(),
              small.counters().ANZART, static_cast<double>(tsv.size()) / 1e6);
  bench::report("tab_separated_1000_releves_2000_rows", tsv_s, "s", 1.0);

  frame::CLOSEO5X();
  frame::db().close_all();
  fs::remove_all(dir + "/tmp");
  fs::create_directories(dir + "/tmp");
  return 0;
}
