#pragma once
// The computing side of the indicator-value function, as plain functions of
// values: cover weights, the value of an indicator field, the tallies of a
// relevé with their means, medians and diagram, the name similarity and the
// matching walk of the assignment run, and the texts of the protocol, the
// list and the means file.  The screens (zw_*.cpp) read the work areas and
// hand the values in; tests call these directly.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "store/dbf_table.h"

namespace orvex::indicator {

// ------------------------------------------------------------ indicators
inline constexpr int kIndicators = 6;
// Order of the indicators everywhere: light, temperature, continentality,
// moisture, reaction, nitrogen.
inline constexpr char kLetters[kIndicators + 1] = "LTKFRN";
inline constexpr int kHighest[kIndicators] = {9, 9, 9, 12, 9, 9};
inline constexpr int kMaxValue = 12;
// Widths of ZW_L ... ZW_N; together the 19 characters of a value block.
inline constexpr int kValueWidths[kIndicators] = {3, 3, 3, 4, 3, 3};
inline constexpr int kValuesWidth = 19;
inline constexpr int kNameWidth = 50;

// ------------------------------------------------------------ tables
// Indicator-value table and assignment table: ARTNAME C 50, STR C 1, ZW_L
// ... ZW_N; the assignment table (and a table saved from it) adds ZW_FLAG.
std::vector<store::FieldSpec> indicator_table_fields(bool with_flag);
// Result table: AUFNCODE C 8, then per indicator X_ANZAHL, X_SUMME,
// X_MITTEL, X_MEDIAN and the count fields X0 ... Xhighest.
std::vector<store::FieldSpec> result_table_fields();
// Widths of the result table (the sums hold weights up to 999 per line and
// up to 9,999 lines per relevé: 9,989,001 per count, 119,868,012 per sum).
inline constexpr int kAnzahlWidth = 7;
inline constexpr int kSummeWidth = 9;
inline constexpr int kMedianWidth = 4;
inline constexpr int kCountWidth = 7;
inline int mean_width(int indicator) { return indicator == 3 ? 4 : 3; }

inline constexpr const char* kAssignTemplate = "O5ZwA.O5Y";
inline constexpr const char* kResultTemplate = "O5ZwD3.O5Y";

// ------------------------------------------------------------ weights
inline constexpr int kClasses = 7;
struct Weighting {
  std::array<std::string, kClasses> classes{"r", "+", "1", "2", "3", "4", "5"};  // BRBLTRAN1
  std::array<int, kClasses> weights{1, 1, 1, 1, 1, 1, 1};                         // BRBLTRAN2
};
Weighting unweighted();
// The fixed scheme 1, 2, 3, 4, 6, 8, 10.
Weighting fixed_weighting();
// Weight of a cover value: its first character among the classes, else 0.
int GEWICHT(const Weighting& w, std::string_view cover);
// "  r: 1  +: 1 ..." (GEW_STRING).
std::string MACHE_GEW_(const Weighting& w);

// ------------------------------------------------------------ values
// The number an indicator field's text stands for: the leading number
// (blanks skipped), else the number in the two characters after a leading
// "(".  0 means "x"; a number above `highest` counts as "x" too, since it
// has no column of its own.
int indicator_value(std::string_view text, int highest);

// What the counted lines of one relevé give for one indicator.
struct Tally {
  long long anzahl = 0;                     // weights of the lines with a value
  long long summe = 0;                      // value × weight over those lines
  std::array<long long, kMaxValue + 1> counts{};  // weights per value, [0] = x
};
void count_line(Tally& t, int value, int weight);
// Weighted mean, 0 without any weight.
double mean(const Tally& t);
// The mean in tenths, rounded half up as the stored mean is.
long long mean_tenths(const Tally& t);
// Weighted median over the values 1 ... highest; 0 without any weight.
double median(const Tally& t, int highest);
using Tallies = std::array<Tally, kIndicators>;

// ------------------------------------------------------------ diagram
struct DiagramSettings {
  int max = 24;    // ZWDIAGMAX, never 0
  int rows = 6;    // ZWDIAGZEIL
  char full = '\xDB';
  char half = '\xDC';
};
// The four bar character sets as the pick list shows them (last two
// characters: full and half cell).
const std::array<std::string, 4>& bar_sets();
// The cell of row z (1 = bottom) in the bar of a weight sum n.
char diagram_cell(long long n, int z, const DiagramSettings& d);
// The diagram as written: empty line, heading, the rows from the top, the
// value labels, the bottom line, two empty lines.
std::vector<std::string> diagram_lines(const Tallies& t, const DiagramSettings& d);
// The summary under a relevé's lines: the two heading lines and one line per
// indicator.
std::vector<std::string> summary_lines(const Tallies& t);

// ------------------------------------------------------------ matching
// An entry of the indicator-value table.
struct TableEntry {
  std::string name;    // 50 characters as stored
  char layer = ' ';
  std::string values;  // the six value fields joined, 19 characters
};

// Similarity of two names: the number of equal leading positions, at most
// 49 compared.
int ZW_ARTAEHN(std::string_view name, std::string_view other);

enum class Outcome {
  kAssigned,      // an entry for the wanted layer or for every layer: "j", no entry
  kAutoAssigned,  // the best layer R taken: "j", "autom. zugeordnet"
  kAskLayer,      // the dialog with R highlighted, the pair asking for its layer
};
struct WalkResult {
  Outcome outcome;
  std::size_t entry;  // index into the walked entries
};
// The walk over the entries of a found species name: `group` holds the
// entries from the first one whose upper-cased name equals the pair's, in
// table order, as long as the upper-cased names stay equal; `table_ends` is
// true when no entry follows them.  zuordsch: 1 ask, 2 best layer.
WalkResult walk_species(const std::vector<TableEntry>& group, bool table_ends,
                        std::string_view name, char wanted, int zuordsch);

// The hint behind a name that was not found, by the number of words that
// agree with the proposed entry (blanks inside the first `agree` positions).
std::string agreement_hint(std::string_view name, int agree);

// ------------------------------------------------------------ protocol
enum class Event { kAutoAssigned, kAutoSkipped, kManualAssigned, kManualSkipped, kManualDefined };
// The lines of a protocol entry; `entry` is R or the highlighted entry (not
// used by the two skips).
std::vector<std::string> protocol_entry(Event e, char layer, std::string_view name,
                                        const TableEntry& entry = {});

// ------------------------------------------------------------ list lines
// A species line of the list: displayed layer, first cover character, name.
std::string species_line(char shown_layer, std::string_view cover, std::string_view name);
// A pair of the assignment table as the computation sees it.
struct AssignedPair {
  std::string values;  // the six value fields joined
  char flag = ' ';     // ZW_FLAG
};
// What a species line appends to its list line (the four cases: pair not
// found, not assigned, layer not chosen, counted) and, when counted, what
// it adds to the tallies.  `layers` is ZWAUSGSCH.
std::string evaluate_line(char stored_layer, std::string_view cover, const AssignedPair* pair,
                          const Weighting& w, std::string_view layers, Tallies& t);
// A pair's values read once for the many lines that name it: the value
// block padded to kValuesWidth and the six numbers.
struct PairValues {
  bool assigned = false;  // ZW_FLAG "j" or "J"
  std::string values;
  std::array<int, kIndicators> numbers{};
};
PairValues pair_values(const AssignedPair& pair);
// evaluate_line for a pair read with pair_values (nullptr: not found), the
// tail appended to `out`.
void append_line_tail(std::string& out, char stored_layer, std::string_view cover, const PairValues* pair,
                      const Weighting& w, std::string_view layers, Tallies& t);
inline constexpr const char* kNotFound = " Fehler - nicht gefunden";
inline constexpr const char* kNotChosen = "Art nicht ausgew.";
inline constexpr const char* kLayerNotChosen = "Schicht n. ausgew.";

// ------------------------------------------------------------ means file
struct ResultRow {
  std::string code;  // AUFNCODE
  std::array<long long, kIndicators> anzahl{};
  std::array<double, kIndicators> mittel{};
};
// The whole means file up to its last line end (the end-of-file byte is the
// writer's): header lines with "Datei :" followed by `file_text`.
std::string means_file_text(const std::string& file_text, const std::string& table_name,
                            const std::string& table_title, const std::string& date,
                            const std::string& time, const std::string& gew_string,
                            const std::vector<ResultRow>& rows);

}  // namespace orvex::indicator
