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
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kReleves = 100000;
constexpr int kLinesPerReleve = 30;
constexpr int kSpecies = 50000;
constexpr const char* kLayers = "ADFG";  // internal letters of the default scale

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

double cpu_seconds() {
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

std::string releve_code(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "PR%02d_%03d", i / 1000, i % 1000);
  return buf;
}

std::string species_code(int s) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "S%07d", s);
  return buf;
}

class RecordBuilder {
 public:
  explicit RecordBuilder(const store::DbfTable& t) : t_(t), rec_(t.blank_record()) {}
  void clear() { rec_ = t_.blank_record(); }
  void text(const char* name, const std::string& v) {
    const store::Field& f = field(name);
    std::string s = v.substr(0, static_cast<std::size_t>(f.width));
    s.resize(static_cast<std::size_t>(f.width), ' ');
    rec_.replace(static_cast<std::size_t>(f.offset), s.size(), s);
  }
  void number(const char* name, double v) {
    const store::Field& f = field(name);
    text(name, store::format_number(v, f.width, f.decimals).value());
  }
  const std::string& bytes() const { return rec_; }

 private:
  const store::Field& field(const char* name) const {
    return t_.layout().fields[static_cast<std::size_t>(t_.layout().find(name))];
  }
  const store::DbfTable& t_;
  std::string rec_;
};

// The lines of relevé i: 30 names drawn with a skew towards the common ones.
std::vector<int> releve_species(int i) {
  std::mt19937 rng(static_cast<unsigned>(i) * 2654435761u + 1);
  std::vector<int> picked;
  while (static_cast<int>(picked.size()) < kLinesPerReleve) {
    const uint64_t a = rng() % kSpecies, b = rng() % kSpecies;
    const int s = static_cast<int>(a * b / kSpecies);
    if (std::find(picked.begin(), picked.end(), s) == picked.end()) picked.push_back(s);
  }
  std::sort(picked.begin(), picked.end());
  return picked;
}

void generate(const std::string& dir, const std::vector<std::string>& names) {
  std::printf("generating the file set in %s ...\n", dir.c_str());
  std::fflush(stdout);
  const auto t0 = Clock::now();
  fs::create_directories(dir + "/tpl");
  fileset::write_templates(dir + "/tpl");
  for (char letter : std::string("OK"))
    fs::copy_file(dir + "/tpl/" + fileset::template_name(letter),
                  dir + "/BENCH.O5" + std::string(1, letter), fs::copy_options::overwrite_existing);
  {
    store::WorkAreas w;
    w.select(1);
    w.use(dir + "/BENCH.O5O");
    w.current().go_top();
    w.current().replace("DATEITITEL", "Benchmark");
    w.current().replace("EXTARTLIST", dir + "/SPECIES.O5X");
  }

  // Shared species list: the title record, then the names.
  {
    auto t = store::DbfTable::create(dir + "/SPECIES.O5X", fileset::species_list_fields());
    RecordBuilder r(*t);
    r.text("ARTNAME", " Gemeinsame Artenliste (Benchmark)");
    t->append_record(r.bytes().data());
    std::string block;
    for (int i = 0; i < kSpecies; ++i) {
      r.clear();
      r.text("ARTNAME", names[static_cast<std::size_t>(i)]);
      r.text("SPCODE1", species_code(i));
      block += r.bytes();
    }
    t->append_records(block.data(), kSpecies);
    t->commit();
    fs::remove(dir + "/SPECIES.IX1");
    fs::remove(dir + "/SPECIES.IX2");
  }

  // Relevés and their lines; the internal list with the use counts.
  std::vector<int> stet(kSpecies, 0);
  {
    auto h = store::DbfTable::create(dir + "/BENCH.O5H", fileset::releve_fields());
    auto d = store::DbfTable::create(dir + "/BENCH.O5D", fileset::releve_data_fields());
    RecordBuilder hr(*h), dr(*d);
    std::string hblock, dblock;
    for (int i = 0; i < kReleves; ++i) {
      const std::string code = releve_code(i);
      const std::vector<int> sp = releve_species(i);
      hr.clear();
      hr.text("ORIG_AUFNR", code);
      hr.text("LANGTITEL", fileset::make_langtitel(code, "Aufnahme " + std::to_string(i)));
      hr.number("DATENZAHL", kLinesPerReleve);
      hr.number("ARTENZAHL", kLinesPerReleve);
      hr.number("SORTORD", -1);
      hblock += hr.bytes();
      for (int k = 0; k < kLinesPerReleve; ++k) {
        const int s = sp[static_cast<std::size_t>(k)];
        ++stet[static_cast<std::size_t>(s)];
        dr.clear();
        dr.text("AUFNCODE", code);
        dr.number("ALFDNR", k + 1);
        dr.text("ARTNAME", names[static_cast<std::size_t>(s)]);
        dr.text("SPCODE1", species_code(s));
        dr.text("STR", std::string(1, kLayers[k % 4]));
        dr.text("DECK", "2a");
        dr.text("DECK_SOZ", "1");
        dblock += dr.bytes();
      }
      if ((i + 1) % 5000 == 0) {
        h->append_records(hblock.data(), static_cast<uint32_t>(hblock.size() / static_cast<std::size_t>(h->record_length())));
        d->append_records(dblock.data(), static_cast<uint32_t>(dblock.size() / static_cast<std::size_t>(d->record_length())));
        hblock.clear();
        dblock.clear();
      }
    }
    h->commit();
    d->commit();
  }
  {
    auto a = store::DbfTable::create(dir + "/BENCH.O5A", fileset::internal_species_fields());
    RecordBuilder r(*a);
    std::string block;
    uint32_t n = 0;
    for (int s = 0; s < kSpecies; ++s) {
      if (stet[static_cast<std::size_t>(s)] == 0) continue;
      r.clear();
      r.text("ARTNAME", names[static_cast<std::size_t>(s)]);
      r.text("SPCODE1", species_code(s));
      r.number("STET", stet[static_cast<std::size_t>(s)]);
      block += r.bytes();
      ++n;
    }
    a->append_records(block.data(), n);
    a->commit();
  }
  std::FILE* f = std::fopen((dir + "/complete").c_str(), "w");
  if (f) std::fclose(f);
  std::printf("generated in %.1f s\n", seconds_since(t0));
}

void start(const std::string& dir) {
  frame::reset_program_state();
  frame::S5INI();
  frame::set_program_dir(platform::dos_name_of(dir + "/tpl") + "\\");
  frame::settings().O5TEMPDIR = platform::dos_name_of(dir + "/tmp");
}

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
  fs::create_directories(dir + "/tmp");
  platform::init_drives("", dir);
  const std::vector<std::string> names = bench::species_names(kSpecies, 11, 6, true);
  if (!fs::exists(dir + "/complete")) generate(dir, names);

  // A first opening builds the species list's index files when they are
  // missing; the figures are of openings that find them.
  start(dir);
  const auto t_first = Clock::now();
  if (fileset::DATEILADEN("BENCH.O5O").empty()) {
    std::fprintf(stderr, "the file set could not be opened\n");
    return 1;
  }
  std::printf("first opening %.3f s\n", seconds_since(t_first));
  finish(dir);

  std::vector<double> opens;
  for (int run = 0; run < 3; ++run) {
    start(dir);
    const double c0 = cpu_seconds();
    const auto t0 = Clock::now();
    fileset::DATEILADEN("BENCH.O5O");
    opens.push_back(seconds_since(t0));
    std::printf("opening %.3f s (cpu %.3f s)\n", opens.back(), cpu_seconds() - c0);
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
    grow.push_back(seconds_since(t0) * 1000.0);

    fill_work(names, old_species);
    releves.go_to(static_cast<uint32_t>(i + 1));
    t0 = Clock::now();
    releve::save_releve(code);
    shrink.push_back(seconds_since(t0) * 1000.0);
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
