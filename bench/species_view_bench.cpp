// The relevé data viewed by species on the large file set (100,000 relevés,
// 3,000,000 lines): opening the view (the species ordering built), leaving
// it (the normal ordering built again) and replacing a species name that
// stands on 30,000 lines.  The set is the benchmarks' large one, generated
// into a directory of its own, where every hundredth line is then given the
// name "Festuca rubra" once; each replacement is followed by the way back,
// so runs find it as they left it.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "releve_fileset.h"
#include "bench_report.h"
#include "fileset/fileset.h"
#include "fileset/tables.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "platform/dos_path.h"
#include "platform/drives.h"
#include "releve/species_view.h"
#include "store/dbf_table.h"
#include "store/work_areas.h"

using namespace orvex;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kEvery = 100;  // 3,000,000 / 100 = 30,000 lines

// Wall-clock time is the figure that counts; the processor time beside it
// tells a slow run on a busy machine from slow code.
struct Timer {
  Clock::time_point wall = Clock::now();
  double cpu = bench::cpu_seconds();
  double seconds() const { return bench::seconds_since(wall); }
  double cpu_used() const { return bench::cpu_seconds() - cpu; }
};

}  // namespace

int main() {
  const std::string dir =
      fs::absolute(bench::data_dir() + "/species_view").lexically_normal().string();
  fs::create_directories(dir + "/tmp");
  platform::init_drives("", dir);
  bench::ensure_releve_set(dir, bench::releve_set_names());
  if (!fs::exists(dir + "/festuca")) {
    // Every hundredth line of the data renamed, written record by record.
    auto d = store::DbfTable::open(dir + "/BENCH.O5D", store::DbfTable::Access::kExclusive);
    const store::RecordLayout& l = d->layout();
    const store::Field& name = l.fields[static_cast<std::size_t>(l.find("ARTNAME"))];
    const store::Field& code = l.fields[static_cast<std::size_t>(l.find("SPCODE1"))];
    std::string festuca = "Festuca rubra", blank(static_cast<std::size_t>(code.width), ' ');
    festuca.resize(static_cast<std::size_t>(name.width), ' ');
    std::string rec(static_cast<std::size_t>(l.record_length), ' ');
    for (uint32_t r = 1; r <= d->record_count(); r += kEvery) {
      d->read_record(r, rec.data());
      rec.replace(static_cast<std::size_t>(name.offset), festuca.size(), festuca);
      rec.replace(static_cast<std::size_t>(code.offset), blank.size(), blank);
      d->write_record(r, rec.data());
    }
    d->commit();
    std::FILE* f = std::fopen((dir + "/festuca").c_str(), "w");
    if (f) std::fclose(f);
  }

  if (!bench::open_bench_set(dir)) return 1;
  frame::db().commit_all();
  store::Area& data = frame::db().area(fileset::kAreaData);

  double open_max = 0, leave_max = 0, replace_max = 0;
  double open_cpu = 0, leave_cpu = 0, replace_cpu = 0;
  for (int run = 0; run < 3; ++run) {
    Timer open;
    releve::order_data_by_species();
    open_max = std::max(open_max, open.seconds());
    open_cpu = std::max(open_cpu, open.cpu_used());

    const char* from = run % 2 == 0 ? "Festuca rubra" : "Festuca nigrescens";
    const char* to = run % 2 == 0 ? "Festuca nigrescens" : "Festuca rubra";
    Timer replace;
    const int changed = releve::replace_species_name(data, from, to);
    replace_max = std::max(replace_max, replace.seconds());
    replace_cpu = std::max(replace_cpu, replace.cpu_used());
    std::printf("%d lines renamed in %.3f s (cpu %.3f s)\n", changed, replace.seconds(),
                replace.cpu_used());
    if (changed != 30000) {
      std::fprintf(stderr, "expected 30000 lines of %s\n", from);
      return 1;
    }

    Timer leave;
    releve::order_data_normally();
    leave_max = std::max(leave_max, leave.seconds());
    leave_cpu = std::max(leave_cpu, leave.cpu_used());
  }
  // An odd number of runs leaves the other name: put the first one back.
  releve::order_data_by_species();
  releve::replace_species_name(data, "Festuca nigrescens", "Festuca rubra");
  releve::order_data_normally();

  bench::report("species_view_open_3m_lines", open_max, "s", 1.5);
  bench::report("species_view_open_3m_lines_cpu", open_cpu, "s", 1.5);
  bench::report("species_view_leave_3m_lines", leave_max, "s", 1.5);
  bench::report("species_view_leave_3m_lines_cpu", leave_cpu, "s", 1.5);
  bench::report("species_replace_30000_lines", replace_max, "s", 1.0);
  bench::report("species_replace_30000_lines_cpu", replace_cpu, "s", 1.0);
  frame::CLOSEO5X();
  frame::db().close_all();
  fs::remove_all(dir + "/tmp");
  std::printf("peak memory %.0f MB\n", bench::peak_rss_mb());
  return 0;
}
