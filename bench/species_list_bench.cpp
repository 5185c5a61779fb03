// The shared species list at network size: 50,000 names with a title record,
// generated once into the benchmark data directory with both index files.
// Measures "Gehe zu Gattung:" (found and not found), the name lookup and the
// code check that every insertion runs, and the time from calling the
// maintenance screen to its first drawn screen.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench_report.h"
#include "fileset/tables.h"
#include "templates/templates.h"
#include "frame/settings.h"
#include "platform/drives.h"
#include "species/species_list.h"
#include "store/dbf_table.h"
#include "store/work_areas.h"
#include "ui/frontend.h"
#include "ui/keys.h"

using namespace orvex;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSpecies = 50000;

double us_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

// Latin-looking names: 2,500 genera of two or three syllables, epithets of
// three or four; every name unique.
std::vector<std::string> species_names() {
  static const char* syllables[] = {"ab", "ac", "al", "an", "ar", "ba", "ca", "ce", "cho", "da",
                                    "el", "er", "fa", "ga", "gy", "ha", "la", "le", "li", "lo",
                                    "ma", "me", "na", "ni", "no", "pa", "pe", "ph", "ra", "ri",
                                    "ro", "sa", "se", "ta", "te", "ti", "to", "tri", "um", "va"};
  const size_t n = sizeof syllables / sizeof syllables[0];
  std::mt19937 rng(7);
  auto word = [&](int parts) {
    std::string w;
    for (int i = 0; i < parts; ++i) w += syllables[rng() % n];
    return w;
  };
  std::vector<std::string> genera;
  std::set<std::string> seen_genera;
  while (genera.size() < 2500) {
    std::string g = word(2 + static_cast<int>(rng() % 2));
    g[0] = static_cast<char>(g[0] - 'a' + 'A');
    if (seen_genera.insert(g).second) genera.push_back(g);
  }
  std::vector<std::string> names;
  std::set<std::string> seen;
  while (names.size() < static_cast<size_t>(kSpecies)) {
    std::string name = genera[rng() % genera.size()] + " " + word(3 + static_cast<int>(rng() % 2)) + "a";
    if (seen.insert(name).second) names.push_back(name);
  }
  return names;
}

std::string code_of(const std::string& name) {
  std::string code = name.substr(0, 4) + name.substr(name.find(' ') + 1, 4);
  code.resize(8, '_');
  std::replace(code.begin(), code.end(), ' ', '_');
  return code;
}

void generate(const std::string& path, const std::vector<std::string>& names) {
  auto t = store::DbfTable::create(path, fileset::species_list_fields());
  const size_t len = static_cast<size_t>(t->record_length());
  std::string block;
  auto add = [&](const std::string& name, const std::string& code) {
    std::string rec(len, ' ');
    const std::string n = name.substr(0, 50), c = code.substr(0, 8);
    std::copy(n.begin(), n.end(), rec.begin() + 1);
    std::copy(c.begin(), c.end(), rec.begin() + 51);
    block += rec;
  };
  add(" Gemeinsame Artenliste (Benchmark)", "");
  for (const std::string& n : names) add(n, code_of(n));
  t->append_records(block.data(), static_cast<uint32_t>(block.size() / len));
  t->flush();
}

// A front end that notes when the program first waits for a key and answers
// Esc, which leaves the screen.
class FirstWait : public ui::Frontend {
 public:
  void present(const ui::VirtualScreen&) override {}
  int wait_key() override {
    if (!waited_) {
      first_ = Clock::now();
      waited_ = true;
    }
    return ui::key::kEsc;
  }
  Clock::time_point first() const { return first_; }

 private:
  bool waited_ = false;
  Clock::time_point first_;
};

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const std::string dir = fs::absolute(bench::data_dir()).string() + "/species";
  fs::create_directories(dir);
  const std::string list = dir + "/BIGLIST.O5X";
  const std::string ix1 = dir + "/BIGLIST.IX1";
  const std::string ix2 = dir + "/BIGLIST.IX2";

  const std::vector<std::string> names = species_names();
  const std::uintmax_t expected_size = 32 + 2 * 32 + 1 + (kSpecies + 1ull) * 59 + 1;
  if (!fs::exists(list) || fs::file_size(list) != expected_size || !fs::exists(ix1) ||
      !fs::exists(ix2)) {
    const auto t0 = Clock::now();
    generate(list, names);
    store::WorkAreas w;
    w.select(1);
    w.use(list);
    w.create_index(fileset::kKeySpeciesByName, ix1);
    w.create_index(fileset::kKeySpeciesByCode, ix2);
    w.close_all();
    std::printf("generated %s in %.1f s\n", list.c_str(), us_since(t0) / 1e6);
  }

  platform::init_drives("", dir);
  frame::S5INI();
  store::WorkAreas& w = frame::db();
  w.select(fileset::kAreaSpecies);
  w.use(list);
  w.open_indexes({ix1, ix2});
  frame::settings().EXTARTLIST = list;
  store::Area& a = w.current();

  // Texts typed into "Gehe zu Gattung:": beginnings of real names (found)
  // and made-up ones (not found), in random order.
  std::mt19937 rng(3);
  constexpr int kLookups = 20000;
  std::vector<std::string> prefixes, lookups, codes;
  for (int i = 0; i < kLookups; ++i) {
    const std::string& n = names[rng() % names.size()];
    prefixes.push_back(i % 2 ? n.substr(0, 3 + rng() % 6) : n.substr(0, 4) + "qx");
    lookups.push_back(i % 2 ? n : n + " var. x");
    codes.push_back(code_of(n));
  }

  {
    const auto t0 = Clock::now();
    for (const std::string& p : prefixes) species::seek_genus(p);
    bench::report("species_goto_genus", us_since(t0) / kLookups, "us", 50);
  }
  {
    int taken = 0;
    const auto t0 = Clock::now();
    for (const std::string& n : lookups) taken += species::name_taken(-1, n);
    bench::report("species_name_lookup", us_since(t0) / kLookups, "us", 50);
    if (taken != kLookups / 2) std::printf("name lookup: %d of %d found\n", taken, kLookups / 2);
  }
  {
    const auto t0 = Clock::now();
    long clashes = 0;
    for (const std::string& c : codes) clashes += species::code_clash(-1, c) != 0;
    bench::report("species_code_check", us_since(t0) / kLookups, "us", 50);
    if (clashes != kLookups) std::printf("code check: %ld of %d found\n", clashes, kLookups);
  }

  // The screen, from the call to the first key it waits for.
  a.go_to(static_cast<uint32_t>(kSpecies / 2));
  FirstWait fe;
  ui::set_frontend(&fe);
  const auto t0 = Clock::now();
  species::species_list_screen();
  ui::set_frontend(nullptr);
  bench::report("species_screen_open",
                std::chrono::duration<double, std::milli>(fe.first() - t0).count(), "ms", 200);
  w.close_all();
  return 0;
}
