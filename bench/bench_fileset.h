#pragma once
// The large file set of the benchmarks, generated once into a directory of
// the benchmark data and reused: BENCH.O5O .. BENCH.O5A with 100,000
// relevés of 30 species lines each, the shared species list SPECIES.O5X of
// 50,000 names (without its index files), the templates in "tpl" and a file
// "complete" written last.
#include <string>
#include <vector>

namespace orvex::bench {

inline constexpr int kReleves = 100000;
inline constexpr int kLinesPerReleve = 30;
inline constexpr int kSpecies = 50000;

// "PR00_000" .. "PR99_999".
std::string releve_code(int i);
// "S0000000" ...
std::string species_code(int s);
// The species (indexes into the names) of relevé i, sorted: 30 drawn with a
// skew towards the common ones.
std::vector<int> releve_species(int i);

// Writes the file set into `dir`; `names` are the 50,000 species names.
void generate_fileset(const std::string& dir, const std::vector<std::string>& names);

}  // namespace orvex::bench
