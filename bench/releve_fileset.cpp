/*
 * Builds, once per directory, the large relevé file set that several benchmarks share, and opens
 * it as the program would. ensure_releve_set calls generate only when the "complete" marker is
 * missing. generate lays down the templates and copied tables through write_set_start, then the
 * species list with codes, the relevé header and data tables, and last the internal species list
 * with use counts. releve_code, species_code and releve_species depend only on their index, so a
 * benchmark can recompute any relevé's lines without reading the set. start_program and
 * open_bench_set then reset the program state and load BENCH.O5O.
 */
#include "releve_fileset.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

#include "bench_report.h"
#include "fileset/fileset.h"
#include "fileset/tables.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "platform/dos_path.h"
#include "templates/templates.h"
#include "store/dbf_table.h"
#include "store/field.h"
#include "store/work_areas.h"

namespace orvex::bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void generate(const std::string& dir, const std::vector<std::string>& names) {
  std::printf("generating the file set in %s ...\n", dir.c_str());
  std::fflush(stdout);
  const auto t0 = Clock::now();
  write_set_start(dir, "OK");
  write_species_list(dir, names, species_code);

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
        // Layers cycle with k alone, so every relevé has the same layer sequence; cover and
        // sociability are the same on every line.
        dr.text("STR", std::string(1, kLayers[k % 4]));
        dr.text("DECK", "2a");
        dr.text("DECK_SOZ", "1");
        dblock += dr.bytes();
      }
      // Blocks go out every 5,000 relevés; 100,000 divides evenly, so the loop leaves nothing
      // unappended.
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
    // n counts only the species that were written, because unused ones are skipped.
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

}  // namespace

// i = 12345 gives "PR12_345".
std::string releve_code(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "PR%02d_%03d", i / 1000, i % 1000);
  return buf;
}

// s = 42 gives "S0000042".
std::string species_code(int s) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "S%07d", s);
  return buf;
}

std::vector<int> releve_species(int i) {
  // The unsigned product wraps modulo 2^32; the same i always yields the same seed and hence the
  // same species.
  std::mt19937 rng(static_cast<unsigned>(i) * 2654435761u + 1);
  std::vector<int> picked;
  while (static_cast<int>(picked.size()) < kLinesPerReleve) {
    // The product of two uniform draws divided by kSpecies skews towards low indices: a = b =
    // 25,000 gives 12,500. Because a and b are below kSpecies, s is too. uint64_t holds products
    // up to 49,999², which is beyond int.
    const uint64_t a = rng() % kSpecies, b = rng() % kSpecies;
    const int s = static_cast<int>(a * b / kSpecies);
    if (std::find(picked.begin(), picked.end(), s) == picked.end()) picked.push_back(s);
  }
  // Sorted output lets callers compare or extend lists in index order.
  std::sort(picked.begin(), picked.end());
  return picked;
}

std::vector<std::string> releve_set_names() { return species_names(kSpecies, 11, 6, true); }

// tmp is created on every call, even when the set already exists.
std::string ensure_releve_set(const std::string& dir, const std::vector<std::string>& names) {
  fs::create_directories(dir + "/tmp");
  if (!fs::exists(dir + "/complete")) generate(dir, names);
  return dir;
}

void write_set_start(const std::string& dir, const std::string& letters) {
  fs::create_directories(dir + "/tpl");
  fileset::write_templates(dir + "/tpl");
  // Each letter's template is copied over BENCH.O5<letter>, replacing any earlier one; the letters
  // must include 'O', since BENCH.O5O is opened next.
  for (char letter : letters)
    fs::copy_file(dir + "/tpl/" + fileset::template_name(letter),
                  dir + "/BENCH.O5" + std::string(1, letter), fs::copy_options::overwrite_existing);
  store::WorkAreas w;
  w.select(1);
  w.use(dir + "/BENCH.O5O");
  // Title and shared-list path are written into the first record of the options table.
  w.current().go_top();
  w.current().replace("DATEITITEL", "Benchmark");
  w.current().replace("EXTARTLIST", dir + "/SPECIES.O5X");
}

void write_species_list(const std::string& dir, const std::vector<std::string>& names,
                        std::string (*code_of)(int)) {
  auto t = store::DbfTable::create(dir + "/SPECIES.O5X", fileset::species_list_fields());
  RecordBuilder r(*t);
  r.text("ARTNAME", " Gemeinsame Artenliste (Benchmark)");
  t->append_record(r.bytes().data());
  std::string block;
  // One record per name follows the title record, so names.size() is the count of records in the
  // block.
  for (std::size_t i = 0; i < names.size(); ++i) {
    r.clear();
    r.text("ARTNAME", names[i]);
    if (code_of) r.text("SPCODE1", code_of(static_cast<int>(i)));
    block += r.bytes();
  }
  t->append_records(block.data(), static_cast<uint32_t>(names.size()));
  t->commit();
  // Index files of an earlier list are removed along with the rewritten table.
  fs::remove(dir + "/SPECIES.IX1");
  fs::remove(dir + "/SPECIES.IX2");
}

void start_program(const std::string& dir) {
  frame::reset_program_state();
  frame::S5INI();
  // The program directory and temporary directory are set after S5INI has run, as DOS names; the
  // program directory ends in a backslash.
  frame::set_program_dir(platform::dos_name_of(dir + "/tpl") + "\\");
  frame::settings().O5TEMPDIR = platform::dos_name_of(dir + "/tmp");
}

bool open_bench_set(const std::string& dir) {
  start_program(dir);
  // An empty result from DATEILADEN counts as failure.
  if (!fileset::DATEILADEN("BENCH.O5O").empty()) return true;
  std::fprintf(stderr, "the file set could not be opened\n");
  return false;
}

}  // namespace orvex::bench
