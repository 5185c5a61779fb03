// Opening a file set of 100,000 relevés with 3,000,000 species lines and a
// shared species list of 50,000 names (all orderings built, the internal
// species list recounted, the work table created), and saving relevés of
// 60 lines in it.  The file set is generated once into the benchmark data
// directory and reused; the saves leave it as they found it (each relevé is
// saved with 60 lines and then with its 30 old ones again, so the next
// relevé's save takes the lines this one freed).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_report.h"
#include "releve_fileset.h"
#include "fileset/fileset.h"
#include "fileset/tables.h"
#include "templates/templates.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "platform/dos_path.h"
#include "platform/drives.h"
#include "releve/species_entry.h"
#include "store/dbf_table.h"
#include "store/field.h"
#include "store/work_areas.h"

using namespace orvex;
using namespace orvex::bench;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Closes the set as the shutdown does (the species list's mark cleared) and
// removes the temporary files of the opening.
void finish(const std::string& dir) {
  frame::CLOSEO5X();
  frame::db().close_all();
  fs::remove_all(dir + "/tmp");
  fs::create_directories(dir + "/tmp");
}

// Fills the work table as species entry would leave it.
void fill_work(const std::vector<std::string>& names, const std::vector<int>& species) {
  fileset::LADENO5W();
  store::Area& work = frame::db().area(fileset::kAreaWork);
  work.set_order(0);
  const char* user_layers = fileset::kDefaultLayerCodes;
  for (std::size_t k = 0; k < species.size(); ++k) {
    const std::string& name = names[static_cast<std::size_t>(species[k])];
    const std::string layer(1, user_layers[k % 4]);
    work.append_blank();
    work.replace("ARTNAME", name);
    work.replace("SPCODE1", species_code(species[k]));
    work.replace("STR", layer);
    work.replace("DECK", "2a");
    work.replace("DECK_SOZ", "1");
    work.replace("AAZEILE", fileset::AAZEILE(layer, "2a", "1", "", name, ""));
  }
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  const std::string dir = fs::absolute(bench::data_dir() + "/releve_save").lexically_normal().string();
  platform::init_drives("", dir);
  const std::vector<std::string> names = releve_set_names();
  ensure_releve_set(dir, names);

  // A first opening builds the species list's index files when they are
  // missing; the figures are of openings that find them.
  start_program(dir);
  const auto t_first = Clock::now();
  if (fileset::DATEILADEN("BENCH.O5O").empty()) {
    std::fprintf(stderr, "the file set could not be opened\n");
    return 1;
  }
  std::printf("first opening %.3f s\n", bench::seconds_since(t_first));
  finish(dir);

  std::vector<double> opens;
  for (int run = 0; run < 3; ++run) {
    start_program(dir);
    const double c0 = bench::cpu_seconds();
    const auto t0 = Clock::now();
    fileset::DATEILADEN("BENCH.O5O");
    opens.push_back(bench::seconds_since(t0));
    std::printf("opening %.3f s (cpu %.3f s)\n", opens.back(), bench::cpu_seconds() - c0);
    if (run < 2) finish(dir);
  }
  bench::report("fileset_open_100k_releves_3m_lines", *std::max_element(opens.begin(), opens.end()), "s", 3.0);

  // The opening's own writes (index files, the recount) reach the disk
  // during the minutes of data entry before a save; here they are synced
  // first, so the figures are of the save's own work.
  frame::db().commit_all();

  // Saves: relevé i gets 60 lines (its 30 and 30 more), then its 30 again.
  std::vector<double> grow, shrink;
  store::Area& releves = frame::db().area(fileset::kAreaReleve);
  for (int n = 0; n < 15; ++n) {
    const int i = 1000 + n * 997;
    const std::string code = releve_code(i);
    const std::vector<int> old_species = releve_species(i);
    std::vector<int> more = old_species;
    for (int s = 0; static_cast<int>(more.size()) < 2 * kLinesPerReleve; ++s)
      if (std::find(more.begin(), more.end(), 40000 + s) == more.end()) more.push_back(40000 + s);

    fill_work(names, more);
    releves.go_to(static_cast<uint32_t>(i + 1));
    auto t0 = Clock::now();
    releve::save_releve(code);
    grow.push_back(bench::seconds_since(t0) * 1000.0);

    fill_work(names, old_species);
    releves.go_to(static_cast<uint32_t>(i + 1));
    t0 = Clock::now();
    releve::save_releve(code);
    shrink.push_back(bench::seconds_since(t0) * 1000.0);
  }
  std::printf("saves of 60 lines (ms):");
  for (double g : grow) std::printf(" %.1f", g);
  std::printf("\nsave of 60 lines: median %.2f ms, max %.2f ms; back to 30 lines: median %.2f ms\n",
              median(grow), *std::max_element(grow.begin(), grow.end()), median(shrink));
  bench::report("releve_save_60_lines_median", median(grow), "ms", 20.0);
  bench::report("releve_save_60_lines_max", *std::max_element(grow.begin(), grow.end()), "ms", 20.0);
  finish(dir);
  std::printf("peak memory %.0f MB\n", bench::peak_rss_mb());
  return 0;
}
