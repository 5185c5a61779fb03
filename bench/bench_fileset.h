#pragma once
// The large file set of the benchmarks: 100,000 relevés of 30 species lines
// each (3,000,000 lines) over a shared species list of 50,000 generated
// names, with the internal species list counted.  Generated once into a
// directory of the benchmark data and reused by every run.
#include <functional>
#include <string>
#include <vector>

namespace orvex::bench {

inline constexpr int kFilesetReleves = 100000;
inline constexpr int kFilesetLinesPerReleve = 30;
inline constexpr int kFilesetSpecies = 50000;
// Internal layer letters of the default scale, line k of a relevé gets
// kFilesetLayers[k % 4].
inline constexpr const char* kFilesetLayers = "ADFG";

// "PR12_345" for relevé 12345.
std::string fileset_releve_code(int i);
// "S0001234" for species 1234.
std::string fileset_species_code(int s);
// The species numbers of relevé i, sorted: 30 drawn with a skew towards the
// common ones.
std::vector<int> fileset_releve_species(int i);

// The 50,000 names of the species list (sorted, unique).
std::vector<std::string> fileset_species_names();

// Writes BENCH.O5O/.O5K/.O5H/.O5D/.O5A, SPECIES.O5X and the templates (in
// dir/tpl) into `dir` unless dir/complete says it was done before.
// `rename_line` may give line k (0-based) of relevé i another species name
// than its drawn one (empty: keep); the species list is not changed.
void ensure_fileset(const std::string& dir,
                    const std::function<std::string(int releve, int line)>& rename_line = {});

}  // namespace orvex::bench
