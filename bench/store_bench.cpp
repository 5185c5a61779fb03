// The table engine on a relevé-data table at full size: 3,000,000 lines of
// 100,000 relevés (237 MB), generated once into the benchmark data
// directory.  Measures opening the table and building the ordering
// "upper(AUFNCODE)+str(ALFDNR,4)", seeking relevés with their 30 lines,
// replaces that move records in the ordering, the copy to delimited text
// (beside ogr2ogr and dbview when they are installed) and the peak memory
// of the index build.
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_report.h"
#include "store/dbf_table.h"
#include "store/table_copy.h"
#include "store/work_areas.h"

using namespace orvex;
using Clock = std::chrono::steady_clock;

namespace {

// Together these give 3,000,000 lines. A relevé's lines carry ALFDNR 1 to 30, so they lie next to
// each other in the ordering.
constexpr int kReleves = 100000;
constexpr int kLines = 30;

// Builds code i from its project (i / 1000) and its number within the project. For example, i =
// 3042 gives project 3, number 42 and "DAR03042", which project 3 lowers to "dar03042", so only
// upper() in the key brings such codes level with the rest.
std::string releve_code(int i) {
  // 100 projects of 1000 relevés; every tenth project typed in lower case.
  char buf[16];
  int project = i / 1000, number = i % 1000;
  std::snprintf(buf, sizeof buf, "%c%c%c%02d%03d", 'A' + project % 26, 'A' + (project / 26) % 26,
                'R', project % 100, number);
  std::string s(buf, 8);
  if (project % 10 == 3)
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Widths add up to 78, and with the deletion flag a record is 79 bytes, which both the offsets in
// generate and the expected file size rely on.
std::vector<store::FieldSpec> releve_fields() {
  return {{"AUFNCODE", 'C', 8, 0}, {"ALFDNR", 'N', 4, 0}, {"ARTNAME", 'C', 50, 0},
          {"SPCODE1", 'C', 8, 0},  {"STR", 'C', 1, 0},    {"DECK", 'C', 4, 0},
          {"DECK_SOZ", 'C', 2, 0}, {"DECK_VIT", 'C', 1, 0}};
}

// A fixed seed gives the same file for the same species names. Each record is built at fixed
// offsets: code at 1, line number at 9, name at 13, species code at 63, then STR, DECK and
// DECK_SOZ. Records are appended 30,000 (1000 relevés) at a time.
void generate(const std::string& path) {
  auto t = store::DbfTable::create(path, releve_fields(), "BENCH");
  const std::vector<std::string> names = bench::species_names(4000, 7, 5, false);
  std::mt19937 rng(11);
  // Relevés are saved in an order unrelated to their codes.
  std::vector<int> order(kReleves);
  for (int i = 0; i < kReleves; ++i) order[static_cast<std::size_t>(i)] = i;
  std::shuffle(order.begin(), order.end(), rng);
  const std::size_t len = static_cast<std::size_t>(t->record_length());
  std::string block;
  block.reserve(len * kLines * 1000);
  static const char* covers[] = {"r", "+", "1", "2m", "2a", "2b", "3", "4", "5"};
  for (int r = 0; r < kReleves; ++r) {
    std::string code = releve_code(order[static_cast<std::size_t>(r)]);
    for (int line = 1; line <= kLines; ++line) {
      const std::string& name = names[rng() % names.size()];
      char rec[128];
      std::memset(rec, ' ', sizeof rec);
      std::memcpy(rec + 1, code.data(), 8);
      char nr[8];
      std::snprintf(nr, sizeof nr, "%4d", line);
      std::memcpy(rec + 9, nr, 4);
      std::memcpy(rec + 13, name.data(), std::min<std::size_t>(50, name.size()));
      // The species code is the name's first four letters followed by the four after its first
      // space.
      std::string sp = name.substr(0, 4) + name.substr(name.find(' ') + 1, 4);
      std::memcpy(rec + 63, sp.data(), 8);
      rec[71] = static_cast<char>('A' + rng() % 10);
      const char* cov = covers[rng() % 9];
      std::memcpy(rec + 72, cov, std::strlen(cov));
      rec[76] = '1';
      block.append(rec, len);
    }
    if (block.size() >= len * kLines * 1000) {
      t->append_records(block.data(), static_cast<uint32_t>(block.size() / len));
      block.clear();
    }
  }
  // This would append the remainder of a relevé count that is not a multiple of 1000. With 100,000
  // relevés the block is empty here.
  t->append_records(block.data(), static_cast<uint32_t>(block.size() / len));
  t->flush();
}

// Runs a shell command and returns its wall time, or -1 when it failed.
double timed(const std::string& cmd) {
  auto t0 = Clock::now();
  int rc = std::system(cmd.c_str());
  // Any non-zero status from system, whether the shell or the tool failed, gives -1, which the
  // callers skip.
  if (rc != 0) return -1;
  return bench::seconds_since(t0);
}

bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const std::string dir = fs::absolute(bench::data_dir()).string();
  const std::string table = dir + "/RELEVE3M.DBF";
  // The size generate writes: a 32-byte header, eight 32-byte field descriptors and a terminator
  // byte, 3,000,000 records of 79 bytes and one end byte. Any other size, as after an interrupted
  // generation, makes the table get built again.
  const std::uintmax_t expected_size = 32 + 8 * 32 + 1 + 3000000ull * 79 + 1;
  if (!fs::exists(table) || fs::file_size(table) != expected_size) {
    auto t0 = Clock::now();
    generate(table);
    std::printf("generated %s in %.1f s\n", table.c_str(), bench::seconds_since(t0));
  }
  const double file_mb = static_cast<double>(fs::file_size(table)) / (1024.0 * 1024.0);

  store::WorkAreas areas;
  areas.select(7);
  const std::string index = dir + "/RELEVE3M.IDX";

  // 1. Open and build the ordering.
  const double rss_before = bench::peak_rss_mb();
  double c0 = bench::cpu_seconds();
  auto t0 = Clock::now();
  areas.use(table);
  // Opening and building are timed together. A key puts each relevé's lines under its upper-cased
  // code, for example "DAR03042   1".
  areas.create_index("upper(AUFNCODE)+str(ALFDNR,4)", index);
  const double build_s = bench::seconds_since(t0);
  std::printf("  (cpu %.3f s)\n", bench::cpu_seconds() - c0);
  const double rss_after = bench::peak_rss_mb();
  bench::report("store_open_and_index_3m", build_s, "s", 1.2);
  // Peak memory only grows, so the larger reading is the peak of the build, held to the table size
  // plus 300 MB.
  bench::report("store_index_build_peak_rss", std::max(rss_before, rss_after), "MB", file_mb + 300);

  store::Area& a = areas.current();

  // 2. Seek relevé codes and read their 30 lines.
  std::mt19937 rng(5);
  const int seeks = 20000;
  std::vector<std::string> codes;
  for (int i = 0; i < seeks; ++i) {
    // Upper-cased to match the keys. Seeking the code alone finds the relevé's first line, since
    // all its keys begin with it.
    std::string c = releve_code(static_cast<int>(rng() % kReleves));
    for (char& ch : c)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    codes.push_back(c);
  }
  long lines_read = 0;
  std::size_t checksum = 0;
  c0 = bench::cpu_seconds();
  t0 = Clock::now();
  for (const std::string& c : codes) {
    if (!a.seek(c)) continue;
    for (int k = 0; k < kLines && !a.eof(); ++k, a.skip()) {
      // The checksum keeps the reads in use and is shown if the count goes wrong. Every drawn code
      // exists, so 20,000 seeks should read 600,000 lines.
      checksum += static_cast<unsigned char>(a.record()[13]);
      ++lines_read;
    }
  }
  const double seek_us = bench::seconds_since(t0) * 1e6 / seeks;
  std::printf("  (cpu %.3f us per relevé)\n", (bench::cpu_seconds() - c0) * 1e6 / seeks);
  if (lines_read != static_cast<long>(seeks) * kLines)
    std::printf("unexpected: %ld lines read (checksum %zu)\n", lines_read, checksum);
  bench::report("store_seek_releve_30_lines", seek_us, "us", 20);

  // 3. Replaces that move records inside the ordering.
  const int replaces = 10000;
  const uint32_t count = a.record_count();
  c0 = bench::cpu_seconds();
  t0 = Clock::now();
  for (int i = 0; i < replaces; ++i) {
    // The generator continues from the seek stage. A random record gets a random code, so its key
    // moves elsewhere in the ordering.
    a.go_to(1 + static_cast<uint32_t>(rng() % count));
    a.replace("AUFNCODE", releve_code(static_cast<int>(rng() % kReleves)));
  }
  const double replace_s = bench::seconds_since(t0);
  std::printf("  (cpu %.3f s)\n", bench::cpu_seconds() - c0);
  bench::report("store_10000_moving_replaces", replace_s, "s", 0.2);
  // Reopened without its index, the table is copied in record order.
  areas.close_all();

  // 4. Copy to delimited text in record order.
  areas.use(table);
  const std::string csv = dir + "/RELEVE3M.TXT";
  c0 = bench::cpu_seconds();
  t0 = Clock::now();
  store::copy_to_delimited(areas.current(), csv);
  const double copy_s = bench::seconds_since(t0);
  std::printf("  (cpu %.3f s)\n", bench::cpu_seconds() - c0);
  bench::report("store_copy_delimited_3m", copy_s, "s", 1.5);
  areas.close_all();

  if (have("ogr2ogr")) {
    const std::string out = dir + "/ogr_out.csv";
    fs::remove(out);
    // Each tool's time becomes a ratio against the engine's copy, where below 1 means the engine
    // was faster. A failed run (-1) reports nothing.
    double t = timed("ogr2ogr -f CSV '" + out + "' '" + table + "' >/dev/null 2>&1");
    if (t > 0) bench::report("store_copy_vs_ogr2ogr_ratio", copy_s / t, "x", 1.0);
    fs::remove(out);
  } else {
    std::printf("ogr2ogr not installed: comparison skipped\n");
  }
  if (have("dbview")) {
    const std::string out = dir + "/dbview_out.txt";
    double t = timed("dbview -b '" + table + "' > '" + out + "' 2>/dev/null");
    if (t > 0) bench::report("store_copy_vs_dbview_ratio", copy_s / t, "x", 1.0);
    fs::remove(out);
  } else {
    std::printf("dbview not installed: comparison skipped\n");
  }
  // The text and the index go, but the table stays for later runs.
  fs::remove(csv);
  fs::remove(index);
  return 0;
}
