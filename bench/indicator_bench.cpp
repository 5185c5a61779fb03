// The indicator-value function on a file set of 100,000 relevés with
// 3,000,000 species lines over 5,000 species, with an indicator-value table
// of 5,000 entries (one per species, valid for every layer): the assignment
// run with every pair matched automatically, the computation and list in
// "nur Diagramm" mode under the key-script front end, and each table output
// of the result table.  The file set is generated once into the benchmark
// data directory and reused.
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
#include "indicator/indicator.h"
#include "templates/indicator_templates.h"
#include "platform/dos_path.h"
#include "platform/drives.h"
#include "store/dbf_table.h"
#include "store/field.h"
#include "store/table_copy.h"
#include "store/work_areas.h"
#include "ui/frontend.h"
#include "ui/key_script.h"
#include "ui/keyboard.h"
#include "ui/keys.h"

using namespace orvex;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Sizes of this set: 100,000 relevés of 30 lines give 3,000,000 data lines over 5,000 species;
// these are the anonymous-namespace constants, not the ones in orvex::bench, which is never
// brought in with using.
constexpr int kReleves = 100000;
constexpr int kLinesPerReleve = 30;
constexpr int kSpecies = 5000;
constexpr const char* kLayers = "ADFG";
const char* const kCovers[] = {"r", "+", "1", "2a", "2b", "3", "4", "5"};

using bench::RecordBuilder;

// Two digits for i / 1000 hold every i below 100,000: i = 12345 gives "ZW12_345".
std::string releve_code(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "ZW%02d_%03d", i / 1000, i % 1000);
  return buf;
}

// The "complete" marker is written only after every table is committed, so a run cut short leaves
// no marker and the next run generates everything again.
void generate(const std::string& dir, const std::vector<std::string>& names) {
  std::printf("generating the file set in %s ...\n", dir.c_str());
  std::fflush(stdout);
  const auto t0 = Clock::now();
  bench::write_set_start(dir, "OKA");
  bench::write_species_list(dir, names);
  // The indicator-value table: the title record, one entry per species.
  {
    auto t = store::DbfTable::create(dir + "/BENCH.o5z", indicator::indicator_table_fields(false));
    RecordBuilder r(*t);
    r.text("ARTNAME", " Benchmark-Zeigerwerte");
    t->append_record(r.bytes().data());
    std::string block;
    // A fixed seed gives the same indicator values on every generation.
    std::mt19937 rng(7);
    for (int i = 0; i < kSpecies; ++i) {
      r.clear();
      r.text("ARTNAME", names[static_cast<std::size_t>(i)]);
      // A value is "x" when the first draw is divisible by ten (about one in ten); otherwise a
      // second draw gives 1 to 9, while ZW_F below ranges over 1 to 12.
      for (const char* f : {"ZW_L", "ZW_T", "ZW_K", "ZW_R", "ZW_N"})
        r.text(f, rng() % 10 == 0 ? "x" : std::to_string(1 + rng() % 9));
      r.text("ZW_F", std::to_string(1 + rng() % 12));
      // All 5,000 species records collect in one block and go to the table in a single append
      // after the title record.
      block += r.bytes();
    }
    t->append_records(block.data(), kSpecies);
    t->commit();
  }
  {
    auto h = store::DbfTable::create(dir + "/BENCH.O5H", fileset::releve_fields());
    auto d = store::DbfTable::create(dir + "/BENCH.O5D", fileset::releve_data_fields());
    RecordBuilder hr(*h), dr(*d);
    std::string hblock, dblock;
    for (int i = 0; i < kReleves; ++i) {
      const std::string code = releve_code(i);
      // Seeding per relevé from i makes its species independent of all earlier draws; the draw
      // here is uniform, unlike the skewed one of releve_species.
      std::mt19937 rng(static_cast<unsigned>(i) * 2654435761u + 1);
      std::vector<int> sp;
      // With 5,000 species against 30 wanted, rejecting duplicates always ends quickly.
      while (static_cast<int>(sp.size()) < kLinesPerReleve) {
        const int s = static_cast<int>(rng() % kSpecies);
        if (std::find(sp.begin(), sp.end(), s) == sp.end()) sp.push_back(s);
      }
      // Sorting makes ALFDNR 1 to 30 follow the species index order within each relevé.
      std::sort(sp.begin(), sp.end());
      hr.clear();
      hr.text("ORIG_AUFNR", code);
      hr.text("LANGTITEL", fileset::make_langtitel(code, "Aufnahme " + std::to_string(i)));
      hr.number("DATENZAHL", kLinesPerReleve);
      hr.number("ARTENZAHL", kLinesPerReleve);
      hr.number("SORTORD", -1);
      hblock += hr.bytes();
      for (int k = 0; k < kLinesPerReleve; ++k) {
        dr.clear();
        dr.text("AUFNCODE", code);
        dr.number("ALFDNR", k + 1);
        dr.text("ARTNAME", names[static_cast<std::size_t>(sp[static_cast<std::size_t>(k)])]);
        // Layer and cover both shift with i, so relevés differ: i = 1, k = 0 gives layer "D" and
        // cover index 7, which is "5".
        dr.text("STR", std::string(1, kLayers[(i + k) % 4]));
        dr.text("DECK", kCovers[(i * 7 + k) % 8]);
        dblock += dr.bytes();
      }
      // Every 5,000 relevés the blocks are appended, with 5,000 header and 150,000 data records,
      // which bounds their memory; 100,000 is a multiple of 5,000, so nothing is left over after
      // the loop.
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
  std::FILE* f = std::fopen((dir + "/complete").c_str(), "w");
  if (f) std::fclose(f);
  std::printf("generated in %.1f s\n", bench::seconds_since(t0));
}

}  // namespace

int main() {
  const std::string dir = fs::absolute(bench::data_dir() + "/indicator").lexically_normal().string();
  fs::create_directories(dir + "/tmp");
  platform::init_drives("", dir);
  const std::vector<std::string> names = bench::species_names(kSpecies, 23, 6, true);
  // The set is generated only when the marker is missing; the names are computed on every run, but
  // only generation uses them.
  if (!fs::exists(dir + "/complete")) generate(dir, names);
  indicator::write_indicator_templates(dir + "/tpl");
  // Outputs of an earlier run are removed, so each output timing writes a new file.
  for (const char* out : {"ZW_DBF_1.DBF", "ZW_FIX_1.TXT", "ZW_CSV_1.TXT"}) fs::remove(dir + "/" + out);

  if (!bench::open_bench_set(dir)) return 1;
  // The key-script front end: no key is typed ahead between the blocks.
  ui::KeyScriptFrontend keys({}, nullptr);
  ui::set_frontend(&keys);

  frame::CLOSEO5X();
  // The state is reset before ZWDATEI is set, so the assignment uses the generated table and no
  // state left from before.
  indicator::reset_zw_state();
  indicator::ZwState& z = indicator::zw_state();
  z.ZWDATEI = "BENCH.o5z";
  // The closing menu's ">> Weiter".
  ui::keyboard().stuff(std::vector<int>{ui::key::kEnter});
  const auto t_assign = Clock::now();
  double c0 = bench::cpu_seconds();
  const bool ok = indicator::ZWZUORDNEN();
  const double assign = bench::seconds_since(t_assign);
  std::printf("assignment cpu %.3f s\n", bench::cpu_seconds() - c0);
  // A false return ends the benchmark with status 1 before any figure for the list or outputs.
  if (!ok) {
    std::fprintf(stderr, "the assignment run did not end normally\n");
    return 1;
  }
  // The pair count is one less than the records of the assignment area.
  const uint32_t pairs = frame::db().area(indicator::kAreaAssign).record_count() - 1;
  std::printf("assignment: %u pairs\n", pairs);
  bench::report("indicator_assignment_100k_releves_3m_lines", assign, "s", 3.0);

  // The weighting and its string form are both set before ZWAUSGABE; GEW_STRING is derived from
  // the weights just set.
  z.ZAAUSGABE = 2;
  z.weights = indicator::fixed_weighting();
  z.GEW_STRING = indicator::MACHE_GEW_(z.weights);
  const auto t_list = Clock::now();
  c0 = bench::cpu_seconds();
  indicator::ZWAUSGABE();
  std::printf("list cpu %.3f s\n", bench::cpu_seconds() - c0);
  bench::report("indicator_list_diagram_only_100k_releves", bench::seconds_since(t_list), "s", 5.0);

  store::Area& results = frame::db().area(indicator::kAreaResult);
  std::printf("result table: %u records\n", results.record_count());
  // The lambdas capture nothing, so each converts to the plain function pointer the table holds.
  struct Output {
    const char* name;
    const char* file;
    void (*write)(store::Area&, const std::string&);
  } outputs[] = {
      {"indicator_output_dbase_100k", "ZW_DBF_1.DBF", [](store::Area& a, const std::string& f) { store::copy_to_table(a, f); }},
      {"indicator_output_fixed_100k", "ZW_FIX_1.TXT", [](store::Area& a, const std::string& f) { store::copy_to_fixed_text(a, f); }},
      {"indicator_output_csv_100k", "ZW_CSV_1.TXT", [](store::Area& a, const std::string& f) { store::copy_to_delimited(a, f, '"'); }},
  };
  // Each of the three outputs reads the same result area and is timed on its own against 1 s.
  for (const Output& o : outputs) {
    const auto t0 = Clock::now();
    o.write(results, o.file);
    bench::report(o.name, bench::seconds_since(t0), "s", 1.0);
  }
  // The front end is cleared before the areas close, and tmp is emptied and recreated for the next
  // run.
  ui::set_frontend(nullptr);
  frame::db().close_all();
  fs::remove_all(dir + "/tmp");
  fs::create_directories(dir + "/tmp");
  return 0;
}
