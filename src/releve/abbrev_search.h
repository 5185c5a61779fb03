#pragma once
// The abbreviation search of species entry: an abbreviation such as
// "ABI ALB" or "? ALBA" split into up to five tokens, matched against the
// beginnings of a species name's words, and the hit list drawn from the
// internal species list first and the shared species list after a separator
// row.  No drawing here: the entry screen shows the rows this returns.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::store {
class Area;
}

namespace orvex::releve {

inline constexpr int kAbbrevTokens = 5;
inline constexpr int kMaxHitRows = 10;
inline constexpr int kHitNameWidth = 50;
// The characters that separate the words of an abbreviation and of a name.
inline constexpr std::string_view kAbbrevSeparators = " .,;-()[]/\\";
// The separator row between internal and shared hits: 60 middle dots.
inline constexpr int kSeparatorWidth = 60;
inline constexpr char kSeparatorChar = '\xFA';

using AbbrevTokens = std::array<std::string, kAbbrevTokens>;

// Tokens 1 to 5 of `text`: maximal runs of characters outside the separator
// set; leading separators are skipped, runs of separators count as one,
// missing tokens are empty.  The text is taken as it is (no case change).
AbbrevTokens split_abbrev(std::string_view text);

// The tokens an abbreviation is searched with: upper-cased, split, and a
// first token that begins with "?" emptied (it then matches every name).
AbbrevTokens search_tokens(std::string_view abbrev);

// Whether a species name matches tokens made by search_tokens(): its
// upper-cased form begins with token 1, and its k-th word (k = 2..5, split
// like the abbreviation) begins with token k.  Empty tokens match anything.
bool name_matches(std::string_view name, const AbbrevTokens& tokens);

enum class HitSource { kInternal, kShared, kSeparator };

struct HitRow {
  // Name (50 characters), a blank, the code and " (Int)" / " (Ext)"; the
  // separator row's text is 60 middle dots.
  std::string text;
  HitSource source = HitSource::kSeparator;
  long recno = -1;  // record number in its list, -1 for the separator
};

// Asked before every name the search reads; true stops the search at once,
// leaving the rows found so far.
using KeyWaiting = std::function<bool()>;

// The hit list of an abbreviation: names of the internal list (its
// controlling order must be the upper-cased name) beginning with token 1 in
// name order, as long as fewer than 10 rows are filled and no key is
// waiting; then, unless a key is waiting or 10 rows are filled, the
// separator row and the matching names of the shared list in the same way,
// up to 10 rows in all.  The shared list's title record (record 1, its name
// beginning with a blank or the in-use mark) is never a hit.  Both areas'
// record pointers move.
std::vector<HitRow> build_hit_list(std::string_view abbrev, store::Area& internal,
                                   store::Area& shared, const KeyWaiting& key_waiting = {});

// The first row that names a species (the one highlighted when the list is
// shown), -1 when there is none.
int first_species_row(const std::vector<HitRow>& rows);

}  // namespace orvex::releve
