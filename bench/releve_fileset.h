#pragma once
// The benchmarks' large file set: 100,000 relevés with 30 species lines each
// (3,000,000 lines over the layers A, D, F, G), a shared species list of
// 50,000 names and the internal list with the use counts.  Generated once
// into a directory of the benchmark data and reused by every benchmark that
// needs it.
#include <string>
#include <vector>

#include "store/dbf_table.h"
#include "store/field.h"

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
// A record of a table built field by field from its blank record.
class RecordBuilder {
 public:
  explicit RecordBuilder(const store::DbfTable& t) : t_(t), rec_(t.blank_record()) {}
  void clear() { rec_ = t_.blank_record(); }
  void text(const char* name, const std::string& v) {
    const store::Field& f = field(name);
    std::string s = v.substr(0, static_cast<std::size_t>(f.width));
    s.resize(static_cast<std::size_t>(f.width), ' ');
    rec_.replace(static_cast<std::size_t>(f.offset), s.size(), s);
  }
  void number(const char* name, double v) {
    const store::Field& f = field(name);
    text(name, store::format_number(v, f.width, f.decimals).value());
  }
  const std::string& bytes() const { return rec_; }

 private:
  const store::Field& field(const char* name) const {
    return t_.layout().fields[static_cast<std::size_t>(t_.layout().find(name))];
  }
  const store::DbfTable& t_;
  std::string rec_;
};

// The start of a generated file set BENCH in dir: the templates in dir/tpl,
// the set's tables copied from those of `letters` (the options table "O"
// among them) and the options naming dir/SPECIES.O5X as the shared list.
void write_set_start(const std::string& dir, const std::string& letters);
// dir/SPECIES.O5X: the title record, then one record per name, with the
// code code_of(i) when code_of is given; old index files removed.
void write_species_list(const std::string& dir, const std::vector<std::string>& names,
                        std::string (*code_of)(int) = nullptr);

// The program's start as the benchmarks need it: state reset, settings, the
// templates of dir/tpl as program directory, dir/tmp for temporary files.
void start_program(const std::string& dir);
// start_program(dir), then the opening of dir's BENCH set; false (with a
// message on stderr) when it did not open.
bool open_bench_set(const std::string& dir);

// Writes the file set BENCH (with SPECIES.O5X and the templates in tpl/)
// into dir unless a complete one is there; returns dir.
std::string ensure_releve_set(const std::string& dir, const std::vector<std::string>& names);

}  // namespace orvex::bench
