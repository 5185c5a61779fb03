// The hit list of species entry, rebuilt after every typed character, on
// the lists of a large file set: a shared species list of 50,000 names and
// an internal list of 4,000 (a set of 100,000 relevés with 3,000,000 lines
// uses a few thousand names).  The search reads only these two lists, so the
// relevé data are not generated here.  Both lists are written once into the
// benchmark data directory and opened with their name orderings as the
// opened file set has them.
//
// Abbreviations are typed character by character, "genus epithet" style
// ("CARE FLA") and second-word-only style ("? FLAC"); every rebuild is
// timed.  The second style has no first token to position on and may walk
// both lists from their tops (the entry screen stops such a walk as soon as
// a key is waiting; here no key ever waits, so every walk runs to its end).
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench_report.h"
#include "releve/abbrev_search.h"
#include "store/dbf_table.h"
#include "store/work_areas.h"

using namespace orvex;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kShared = 50000;
constexpr int kInternal = 4000;

std::string word(std::mt19937& rng, int min_len, int max_len) {
  static const char* syllables[] = {"ab", "ac", "al", "an", "ar", "ba", "be", "ca", "ce", "ci",
                                    "co", "da", "de", "di", "el", "en", "er", "fa", "fl", "ga",
                                    "gi", "ha", "il", "in", "la", "le", "li", "lo", "lu", "ma",
                                    "me", "mi", "mo", "na", "ne", "no", "or", "pa", "pe", "pi",
                                    "po", "ra", "re", "ri", "ro", "ru", "sa", "se", "si", "ta",
                                    "te", "ti", "to", "tu", "um", "us", "va", "vi", "xa", "za"};
  std::string w;
  const int len = min_len + static_cast<int>(rng() % static_cast<unsigned>(max_len - min_len + 1));
  while (static_cast<int>(w.size()) < len) w += syllables[rng() % 60];
  return w;
}

// 50,000 distinct names: about 2,500 genera with a skewed number of species
// each, some with a subspecies or an author remark in braces.
std::vector<std::string> make_names() {
  std::mt19937 rng(17);
  std::set<std::string> seen;
  std::vector<std::string> names;
  while (static_cast<int>(names.size()) < kShared) {
    std::string genus = word(rng, 4, 9);
    genus[0] = static_cast<char>(genus[0] - 'a' + 'A');
    const int species = 1 + static_cast<int>(rng() % 40);
    for (int s = 0; s < species && static_cast<int>(names.size()) < kShared; ++s) {
      std::string name = genus + " " + word(rng, 5, 12);
      const unsigned extra = rng() % 20;
      if (extra == 0) name += " subsp. " + word(rng, 5, 10);
      if (extra == 1) name += " {" + word(rng, 3, 8) + "}";
      if (name.size() > 50) name.resize(50);
      if (seen.insert(name).second) names.push_back(name);
    }
  }
  return names;
}

std::string species_code(const std::string& name) {
  std::string code = name.substr(0, 4);
  const size_t blank = name.find(' ');
  code += blank == std::string::npos ? "____" : name.substr(blank + 1, 4);
  code.resize(8, '_');
  for (char& c : code)
    if (c == ' ') c = '_';
  return code;
}

void write_list(const std::string& path, const std::vector<std::string>& names, bool title,
                bool stet) {
  std::vector<store::FieldSpec> fields = {{"ARTNAME", 'C', 50, 0}, {"SPCODE1", 'C', 8, 0}};
  if (stet) fields.push_back({"STET", 'N', 6, 0});
  auto t = store::DbfTable::create(path, fields, "BENCH");
  const size_t len = static_cast<size_t>(t->record_length());
  std::string block;
  auto add = [&](const std::string& name, const std::string& code) {
    std::string rec(len, ' ');
    rec.replace(1, name.size(), name);
    rec.replace(51, code.size(), code);
    if (stet) rec.replace(59, 6, "     1");
    block += rec;
  };
  if (title) add(" Artenliste (Benchmark)", "");
  for (const std::string& n : names) add(n, species_code(n));
  t->append_records(block.data(), static_cast<uint32_t>(block.size() / len));
  t->flush();
}

// CPU time of this thread in milliseconds.
double cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Figures {
  std::vector<double> ms;   // wall time per rebuild
  std::vector<double> cpu;  // CPU time per rebuild
  static double max_of(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
  }
  double max() const { return max_of(ms); }
  double cpu_max() const { return max_of(cpu); }
  double mean() const {
    double s = 0;
    for (double v : ms) s += v;
    return ms.empty() ? 0 : s / static_cast<double>(ms.size());
  }
  double percentile(double p) const {
    std::vector<double> v = ms;
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
  }
};

// Types `abbrev` one character at a time, rebuilding the hit list each time.
void type(const std::string& abbrev, store::Area& internal, store::Area& shared, Figures& f,
          size_t& rows_seen) {
  for (size_t n = 1; n <= abbrev.size(); ++n) {
    const double c0 = cpu_ms();
    const auto t0 = Clock::now();
    const auto rows = releve::build_hit_list(abbrev.substr(0, n), internal, shared);
    f.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    f.cpu.push_back(cpu_ms() - c0);
    rows_seen += rows.size();
  }
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const std::string dir = fs::absolute(bench::data_dir()).string();
  const std::string shared_path = dir + "/ENTRY50K.O5X";
  const std::string internal_path = dir + "/ENTRY4K.O5A";

  const std::vector<std::string> names = make_names();
  std::mt19937 rng(23);
  std::vector<std::string> used = names;
  std::shuffle(used.begin(), used.end(), rng);
  used.resize(kInternal);
  if (!fs::exists(shared_path) || !fs::exists(internal_path)) {
    write_list(shared_path, names, true, false);
    write_list(internal_path, used, false, true);
  }

  store::WorkAreas areas;
  areas.select(1);
  areas.use(shared_path);
  areas.create_index("upper(ARTNAME)", dir + "/ENTRY50K.IX1");
  areas.select(3);
  areas.use(internal_path);
  areas.create_index("upper(ARTNAME)", dir + "/ENTRY4K.IDX");
  store::Area& shared = areas.area(1);
  store::Area& internal = areas.area(3);

  // Abbreviations of species the user enters: half from the internal list
  // (entered before), half from the shared list; four letters of the genus,
  // three of the epithet.
  std::vector<std::string> typed, second_word;
  for (int i = 0; i < 200; ++i) {
    const std::string& n = (i % 2 ? used : names)[rng() % (i % 2 ? used.size() : names.size())];
    const size_t blank = n.find(' ');
    typed.push_back(n.substr(0, std::min<size_t>(4, blank)) + " " + n.substr(blank + 1, 3));
    if (i < 40) second_word.push_back("? " + n.substr(blank + 1, 4));
  }

  // Warm the block caches as a session of entry would.
  size_t rows_seen = 0;
  Figures warm;
  for (int i = 0; i < 5; ++i) type(typed[static_cast<size_t>(i)], internal, shared, warm, rows_seen);
  // The first rebuild also builds the lists' second-word indexes.
  std::printf("  first rebuild (second-word indexes built): %.3f ms processor\n", warm.cpu[0]);

  Figures normal, second;
  for (const std::string& a : typed) type(a, internal, shared, normal, rows_seen);
  for (const std::string& a : second_word) type(a, internal, shared, second, rows_seen);

  std::printf("  %zu rebuilds typed, %zu second-word-only, %zu rows\n", normal.ms.size(),
              second.ms.size(), rows_seen);
  // The machine is shared: a wall-time maximum mostly measures the longest
  // preemption, so the maxima are taken over CPU time and the wall figures
  // are shown beside them.
  std::printf("  (wall: typed max %.3f p99 %.3f ms; second word only max %.3f p99 %.3f ms)\n",
              normal.max(), normal.percentile(0.99), second.max(), second.percentile(0.99));
  bench::report("entry_search_per_char_max", normal.cpu_max(), "ms", 2.0);
  bench::report("entry_search_per_char_mean", normal.mean(), "ms", 2.0);
  bench::report("entry_search_second_word_only_max", second.cpu_max(), "ms", 2.0);
  bench::report("entry_search_second_word_only_mean", second.mean(), "ms", 2.0);
  return 0;
}
