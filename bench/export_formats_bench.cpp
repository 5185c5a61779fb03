// The export formats of the text lists, the predecessor table, SYN-TAX,
// TAB/ESPRESSO, MULVA-5 and VEGI at full size: 10,000 included relevés of
// 30 lines each over about 3,000 raw-table rows (1,500 species in the herb
// and the shrub layer), 20 header values per relevé.  Each figure is the
// writer and the writing of its files; target 1 s each.  TAB/ESPRESSO
// holds at most 999 relevés and the predecessor table record numbers up to
// 9,999, so those two are measured at their limits.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_report.h"
#include "export/export_sources.h"
#include "export/mulva.h"
#include "export/predecessor_table.h"
#include "export/raw_table.h"
#include "export/syntax.h"
#include "export/tab_espresso.h"
#include "export/text_export.h"
#include "export/text_lists.h"
#include "export/vegi.h"

using namespace orvex;
using namespace orvex::exports;
using Clock = std::chrono::steady_clock;

namespace {

// With 10,000 relevés of 30 lines, the raw table holds 300,000 entries.
constexpr int kReleves = 10000;
constexpr int kLines = 30;
constexpr int kSpecies = 1500;
constexpr int kHeaderFields = 20;

// Runs fn and reports its wall time against the target, with its CPU time.
template <class F>
void measure(const std::string& name, F&& fn) {
  // Processor time is read before the clock starts, so it covers the whole call to fn.
  const double c0 = bench::cpu_seconds();
  const auto t0 = Clock::now();
  fn();
  const double wall = bench::seconds_since(t0);
  std::printf("%s: cpu %.3f s\n", name.c_str(), bench::cpu_seconds() - c0);
  // Only the wall time is judged against the 1 s target; processor time is just printed.
  bench::report(name, wall, "s", 1.0);
}

// Genus prefix plus epithet prefix, padded to 8: "Poa abcde" gives "Poaabcd" and then "Poaabcd_".
// Names from species_names always contain a blank.
std::string code_of(const std::string& name) {
  const size_t blank = name.find(' ');
  std::string code = name.substr(0, 4) + name.substr(blank + 1, 4);
  code.resize(8, '_');
  return code;
}

// src feeds the list and table writers, values feed the raw-table build; generate fills both in
// the same loop, so relevé i and its lines match in each.
struct Data {
  ExportSources src;
  std::vector<ReleveValues> values;
};

// Fixed seeds (5 for the names, 17 here) make every run write the same data.
Data generate(int releves) {
  const std::vector<std::string> names = bench::species_names(kSpecies, 5, 5, true);
  static const char* covers[] = {"r", "+", "1", "2m", "2a", "2b", "3", "4", "5"};
  std::mt19937 rng(17);
  Data d;
  d.src.facts.file_name = "BENCH.O5O";
  // "Benchmark" plus 41 blanks gives a 50-character title.
  d.src.facts.title = std::string("Benchmark") + std::string(41, ' ');
  d.src.facts.strskala = "ABCDEFG";
  d.src.facts.strdiskrli = "123SsKM   ";
  for (int h = 0; h < kHeaderFields; ++h)
    d.src.header_fields.push_back({h % 2 ? 'N' : 'C', "FELD" + std::to_string(h), "Feld " + std::to_string(h)});
  for (int i = 1; i <= releves; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "B%07d", i);
    ReleveRecord rec;
    rec.recno = static_cast<uint32_t>(i);
    rec.code = code;
    rec.langtitel = std::string(code) + " Aufnahme " + std::to_string(i) + std::string(40, ' ');
    rec.datenzahl = std::to_string(kLines);
    rec.artenzahl = std::to_string(kLines);
    // Odd header fields are declared 'N' and get a numeric text; even ones are 'C' and get a word.
    for (int h = 0; h < kHeaderFields; ++h) rec.header_values.push_back(h % 2 ? "  12.5" : "Wert " + std::to_string(h));
    ReleveValues v;
    v.code = code;
    for (int l = 0; l < kLines; ++l) {
      const std::string& name = names[rng() % kSpecies];
      // About one line in three goes to layer D, the rest to F.
      const char str = rng() % 3 == 0 ? 'D' : 'F';
      const char* deck = covers[rng() % 9];
      // The record line carries the padded "2 " and the species code, while the raw-table line
      // carries plain "2".
      rec.lines.push_back({name, str, deck, "2 ", " ", code_of(name)});
      v.lines.push_back({name, str, deck, "2", ""});
    }
    d.src.releves.push_back(std::move(rec));
    d.values.push_back(std::move(v));
  }
  return d;
}

RawTable table_of(const Data& d, const FileSetFacts& facts) {
  RawTableHooks hooks;
  hooks.species_code = code_of;
  hooks.user_layer = [&](char letter) { return facts.user_layer(letter); };
  return build_raw_table(d.values, hooks);
}

}  // namespace

int main() {
  const std::string dir = bench::data_dir() + "/export_formats";
  std::filesystem::create_directories(dir);
  auto out = [&](const char* name) { return dir + "/" + name; };

  const Data full = generate(kReleves);
  RawTable table = table_of(full, full.src.facts);
  std::printf("raw table: %ld relev\xc3\xa9s, %zu rows, %zu lines\n", table.counters().ANZAUF, table.row_count(),
              table.entries_total());
  // A fixed stamp keeps the written files independent of the clock.
  const Stamp stamp{"2026.12.13", "09:30:05"};

  measure("export_syntax_s", [&] {
    const SyntaxFiles f = syntax_files(table, SyntaxDigits());
    write_text_export(out("TABELLE1.SYN"), f.table);
    write_text_export(out("TABELLE1.LBZ"), f.row_labels);
    write_text_export(out("TABELLE1.LBS"), f.column_labels);
  });
  measure("export_releve_list_text_s", [&] {
    // The lookup answers nullopt for every name.
    write_text_export(out("AUFNLIST.TXT"), releve_list_text(full.src, table.counters(), stamp,
                                                            [](std::string_view) { return std::nullopt; }));
  });
  measure("export_species_list_s",
          [&] { write_text_export(out("ARTEN.TXT"), species_list_text(table, full.src.facts, stamp)); });
  measure("export_titles_s",
          [&] { write_text_export(out("TITEL.TXT"), titles_text(full.src, table.counters(), stamp)); });
  {
    // A copy cut to the predecessor table's record limit, since the full set exceeds it.
    ExportSources limited = full.src;
    limited.releves.resize(kMaxPredecessorAufn);
    measure("export_predecessor_9999_releves_s", [&] { write_predecessor_table(out("AUFNLIST.AUF"), limited); });
  }
  measure("export_mulva5_s", [&] { write_text_export(out("MULVAIMP."), mulva_text(table, full.src).text); });
  measure("export_vegi_s", [&] {
    const VegiDigits digits;
    write_text_export(out("AUFNLIST.ORI"), vegi_data_text(table, full.src, full.src.facts.title, digits));
    write_text_export(out("AUFNLIST.NAM"), vegi_names_text(table, digits));
  });
  {
    // TAB gets its own raw table from the first kMaxTabNumber relevés, built outside measure so
    // only the writer and its files are timed.
    Data tab;
    tab.src = full.src;
    tab.src.releves.resize(kMaxTabNumber);
    tab.values.assign(full.values.begin(), full.values.begin() + kMaxTabNumber);
    const RawTable t = table_of(tab, tab.src.facts);
    std::printf("TAB raw table: %ld relev\xc3\xa9s, %zu rows\n", t.counters().ANZAUF, t.row_count());
    measure("export_tab_espresso_999_releves_s", [&] {
      const std::vector<long> counts = tab_line_counts(t, tab.src);
      // A refusal is only printed; both files are still written and timed.
      if (tab_refusal(t, counts)) std::printf("TAB refused\n");
      write_text_export(out("TABELLE1.TAB"), tab_table_text(t, counts));
      write_text_export(out("TABNAMEN.TXT"), tab_names_text(t));
    });
  }
  // The outputs are deleted before the memory figure, which still covers the peak of the whole
  // run.
  std::filesystem::remove_all(dir);
  bench::report("export_formats_peak_rss_mb", bench::peak_rss_mb(), "MB", 1024.0);
  return 0;
}
