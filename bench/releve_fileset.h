#pragma once
// The benchmarks' large file set: 100,000 relevés with 30 species lines each
// (3,000,000 lines over the layers A, D, F, G), a shared species list of
// 50,000 names and the internal list with the use counts.  Generated once
// into a directory of the benchmark data and reused by every benchmark that
// needs it.
#include <string>
#include <vector>

namespace orvex::bench {

inline constexpr int kReleves = 100000;
inline constexpr int kLinesPerReleve = 30;
inline constexpr int kSpecies = 50000;
inline constexpr const char* kLayers = "ADFG";  // internal letters of the default scale

// Relevé code of relevé i ("PR12_345") and species code of species s.
std::string releve_code(int i);
std::string species_code(int s);
// The species of relevé i: 30 drawn with a skew towards the common ones.
std::vector<int> releve_species(int i);
// The species names of the set.
std::vector<std::string> releve_set_names();
// Writes the file set BENCH (with SPECIES.O5X and the templates in tpl/)
// into dir unless a complete one is there; returns dir.
std::string ensure_releve_set(const std::string& dir, const std::vector<std::string>& names);

}  // namespace orvex::bench
