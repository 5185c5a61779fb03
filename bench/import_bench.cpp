// Imports into an empty file set: the benchmarks' large file set (100,000
// relevés, 3,000,000 lines) taken over as another file set of this program,
// and a delimited-text matrix of 255 relevés by 2,000 species.  The screens
// run as the user drives them, with the keys answered by a front end here.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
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
#include "import/import.h"
#include "platform/dos_path.h"
#include "platform/drives.h"
#include "store/work_areas.h"
#include "ui/frontend.h"
#include "ui/keys.h"

using namespace orvex;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Gives the keys in order, then Esc.
class Keys : public ui::Frontend {
 public:
  explicit Keys(std::deque<int> keys) : keys_(std::move(keys)) {}
  void present(const ui::VirtualScreen&) override {}
  int wait_key() override {
    if (keys_.empty()) return ui::key::kEsc;
    const int k = keys_.front();
    keys_.pop_front();
    return k;
  }

 private:
  std::deque<int> keys_;
};

// An empty file set EMPTY in `dir` using the shared list `list` (host path),
// opened with the program's start state.
bool open_empty(const std::string& dir, const std::string& tpl, const std::string& list) {
  for (char letter : std::string("OKHDA"))
    fs::copy_file(tpl + "/" + fileset::template_name(letter), dir + "/EMPTY.O5" + std::string(1, letter),
                  fs::copy_options::overwrite_existing);
  {
    store::WorkAreas w;
    w.select(1);
    w.use(dir + "/EMPTY.O5O");
    w.current().go_top();
    w.current().replace("EXTARTLIST", list);
  }
  frame::reset_program_state();
  frame::S5INI();
  frame::DECKSTR();
  frame::set_program_dir(platform::dos_name_of(tpl) + "\\");
  frame::settings().O5TEMPDIR = platform::dos_name_of(dir + "/tmp");
  platform::init_drives("", dir);
  return !fileset::DATEILADEN("EMPTY.O5O").empty();
}

void close_empty(const std::string& dir) {
  frame::CLOSEO5X();
  frame::db().close_all();
  for (char letter : std::string("OKHDA")) fs::remove(dir + "/EMPTY.O5" + std::string(1, letter));
  fs::remove_all(dir + "/tmp");
  fs::create_directories(dir + "/tmp");
}

uint32_t count(int area) { return frame::db().area(area).record_count(); }

}  // namespace

int main() {
  // ---- own format: the large file set into an empty one.
  {
    const std::string dir =
        fs::absolute(bench::data_dir() + "/releve_save").lexically_normal().string();
    fs::create_directories(dir + "/tmp");
    bench::ensure_releve_set(dir, bench::releve_set_names());
    if (!open_empty(dir, dir + "/tpl", dir + "/SPECIES.O5X")) {
      std::fprintf(stderr, "the empty file set could not be opened\n");
      return 1;
    }
    // BENCH.O5O is the first name; confirm with "j".
    Keys keys({ui::key::kEnter, 'j'});
    ui::set_frontend(&keys);
    const double c0 = bench::cpu_seconds();
    const auto t0 = Clock::now();
    import::IMPORTO5();
    const double s = bench::seconds_since(t0);
    ui::set_frontend(nullptr);
    std::printf("own format: %u relevés, %u lines in %.2f s (cpu %.2f s)\n",
                count(fileset::kAreaReleve), count(fileset::kAreaData), s, bench::cpu_seconds() - c0);
    if (count(fileset::kAreaReleve) != bench::kReleves ||
        count(fileset::kAreaData) != static_cast<uint32_t>(bench::kReleves * bench::kLinesPerReleve)) {
      std::fprintf(stderr, "the import is incomplete\n");
      return 1;
    }
    bench::report("import_own_format_100k_releves_3m_lines", s, "s", 15.0);
    close_empty(dir);
  }

  // ---- delimited text: 255 relevés by 2,000 species, about a third present.
  {
    const std::string dir = fs::absolute(bench::data_dir() + "/import_csv").lexically_normal().string();
    fs::create_directories(dir + "/tmp");
    fs::create_directories(dir + "/tpl");
    fileset::write_templates(dir + "/tpl");
    fs::remove(dir + "/CSV-O4.DBF");
    const std::vector<std::string> names = bench::species_names(2000, 5, 6, true);
    {
      std::ofstream out(dir + "/MATRIX.CSV", std::ios::binary);
      static const char* const kCovers[] = {"r", "+", "1", "2m", "2a", "2b", "3", "4", "5"};
      std::mt19937 rng(7);
      out << "\"\",\"\"";
      for (int c = 1; c <= 255; ++c) out << "," << c;
      out << "\r\n";
      for (const std::string& n : names) {
        out << "\"" << n << "\",\"F\"";
        for (int c = 1; c <= 255; ++c) {
          out << ",";
          if (rng() % 3 == 0) out << "\"" << kCovers[rng() % 9] << "\"";
        }
        out << "\r\n";
      }
    }
    const std::string shared = bench::data_dir() + "/releve_save/SPECIES.O5X";
    if (!open_empty(dir, dir + "/tpl", fs::absolute(shared).lexically_normal().string())) {
      std::fprintf(stderr, "the empty file set could not be opened\n");
      return 1;
    }
    // "M" moves to MATRIX.CSV; Enter chooses it and leaves the column check.
    Keys keys({'M', ui::key::kEnter, ui::key::kEnter});
    ui::set_frontend(&keys);
    const double c0 = bench::cpu_seconds();
    const auto t0 = Clock::now();
    import::IMPORTCSV();
    const double s = bench::seconds_since(t0);
    ui::set_frontend(nullptr);
    std::printf("csv: %u relevés, %u lines in %.3f s (cpu %.3f s)\n", count(fileset::kAreaReleve),
                count(fileset::kAreaData), s, bench::cpu_seconds() - c0);
    if (count(fileset::kAreaReleve) != 255) {
      std::fprintf(stderr, "the import is incomplete\n");
      return 1;
    }
    bench::report("import_csv_255_releves_2000_species", s, "s", 2.0);
    close_empty(dir);
  }
  std::printf("peak memory %.0f MB\n", bench::peak_rss_mb());
  return 0;
}
