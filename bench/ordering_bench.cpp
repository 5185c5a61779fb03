// The ordering of the relevé-data table at full size: 3,000,000 lines of
// 100,000 releves, key "upper(AUFNCODE)+str(ALFDNR,4)".  Measures key
// evaluation over raw records, the bulk build, 10,000 records moving to new
// keys (erase + insert) and seeking a relevé code with its 30 lines.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "bench_report.h"
#include "store/key_expr.h"
#include "store/ordering.h"

using namespace orvex;
using Clock = std::chrono::steady_clock;

static double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

static double cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Wall-clock time is the figure that counts; the processor time beside it
// tells a slow run on a busy machine from a slow algorithm.
struct Timer {
  Clock::time_point wall = Clock::now();
  double cpu = cpu_ms();
  void report(const std::string& name, double target, double divisor = 1, const char* unit = "ms") {
    bench::report(name, ms_since(wall) / divisor, unit, target);
    bench::report(name + "_cpu", (cpu_ms() - cpu) / divisor, unit, target);
  }
};

int main() {
  const std::size_t releves = 100000, lines = 30, n = releves * lines;

  store::RecordLayout layout;
  int off = 1;
  auto add = [&](const char* name, char type, int width) {
    layout.fields.push_back({name, type, off, width, 0});
    off += width;
  };
  add("AUFNCODE", 'C', 8);
  add("ALFDNR", 'N', 4);
  add("ARTNAME", 'C', 50);
  add("SPCODE1", 'C', 8);
  add("STR", 'C', 1);
  add("DECK", 'C', 4);
  add("DECK_SOZ", 'C', 2);
  add("DECK_VIT", 'C', 1);
  layout.record_length = off;
  const int rl = layout.record_length;

  // Records in the order a file set grows: relevé after relevé, but the
  // project codes interleave and a tenth of the lines are free lines.
  std::mt19937 rng(42);
  std::vector<char> records(n * rl, ' ');
  std::vector<uint32_t> order(releves);
  for (uint32_t i = 0; i < releves; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), rng);
  for (std::size_t r = 0; r < releves; ++r) {
    char code[16];
    uint32_t id = order[r];
    std::snprintf(code, sizeof code, "%c%c%c%c%c%03u", 'a' + id % 26, 'A' + id / 26 % 26,
                  'B' + id / 676 % 6, '_', '_', id % 1000);
    for (std::size_t l = 0; l < lines; ++l) {
      char* rec = records.data() + (r * lines + l) * rl;
      bool free_line = rng() % 10 == 0;
      std::memcpy(rec + 1, free_line ? "########" : code, 8);
      char num[8];
      std::snprintf(num, sizeof num, "%4u", free_line ? 0u : static_cast<unsigned>(l + 1));
      std::memcpy(rec + 9, num, 4);
    }
  }

  store::KeyExpr key("upper(AUFNCODE)+str(ALFDNR,4)", layout);
  const int kl = key.length();
  std::vector<char> keys(n * kl);
  Timer eval;
  for (std::size_t i = 0; i < n; ++i) key.evaluate_into(records.data() + i * rl, keys.data() + i * kl);
  eval.report("ordering_key_eval_3M", 150);

  store::Ordering ordering(kl);
  Timer build;
  ordering.build(keys.data(), n);
  build.report("ordering_build_3M", 400);
  bench::report("ordering_build_peak_rss", bench::peak_rss_mb(), "MB", 600);

  // 10,000 replaces of AUFNCODE: each record leaves its place and enters
  // the ordering at its new key.
  std::vector<uint32_t> victims(10000);
  for (auto& v : victims) v = 1 + rng() % n;
  char new_key[64];
  Timer moves;
  for (uint32_t r : victims) {
    char* rec = records.data() + std::size_t(r - 1) * rl;
    const char* old_key = keys.data() + std::size_t(r - 1) * kl;
    ordering.erase(old_key, r);
    rec[1 + rng() % 8] = static_cast<char>('A' + rng() % 26);
    key.evaluate_into(rec, new_key);
    ordering.insert(new_key, r);
    std::memcpy(keys.data() + std::size_t(r - 1) * kl, new_key, kl);
  }
  moves.report("ordering_10000_moves", 50);

  // Seek a relevé code and walk its lines.
  const int seeks = 100000;
  std::size_t seen = 0;
  Timer seek;
  for (int s = 0; s < seeks; ++s) {
    uint32_t r = 1 + rng() % n;
    std::string code(keys.data() + std::size_t(r - 1) * kl, 8);
    if (code == "########") {  // free lines are not a relevé
      --s;
      continue;
    }
    for (auto p = ordering.lower_bound(code); ordering.matches(p, code); p = ordering.next(p))
      ++seen;
  }
  seek.report("ordering_seek_30_lines", 5, seeks / 1000.0, "us");
  if (seen == 0) std::printf("no lines found\n");
  return ordering.check() ? 0 : 1;
}
