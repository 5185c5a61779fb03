#include "releve/abbrev_search.h"

#include <algorithm>

#include "fileset/tables.h"
#include "platform/cp437.h"
#include "store/work_areas.h"

namespace orvex::releve {

namespace {

bool is_separator(char c) { return kAbbrevSeparators.find(c) != std::string_view::npos; }

// Calls f(word_number, word) for the words of `text` (1-based) up to
// kAbbrevTokens; stops early when f returns false.
template <class F>
void for_each_word(std::string_view text, F&& f) {
  size_t i = 0;
  for (int k = 1; k <= kAbbrevTokens; ++k) {
    while (i < text.size() && is_separator(text[i])) ++i;
    if (i >= text.size()) return;
    const size_t start = i;
    while (i < text.size() && !is_separator(text[i])) ++i;
    if (!f(k, text.substr(start, i - start))) return;
  }
}

// Walks one list from the first name beginning with token 1 as long as the
// names begin with it.  True when a waiting key stopped the walk.
bool collect(store::Area& list, const AbbrevTokens& tokens, HitSource source,
             std::vector<HitRow>& rows, const KeyWaiting& key_waiting) {
  const store::Field& name = list.field(list.field_index(fileset::fld::ARTNAME));
  const store::Field& code = list.field(list.field_index(fileset::fld::SPCODE1));
  const std::string& first = tokens[0];
  if (first.empty())
    list.go_top();
  else
    list.seek(first);

  // The names are upper-cased into one buffer: the walk reads up to a whole
  // list when token 1 is empty, so nothing is allocated per name.
  std::string upper(static_cast<size_t>(name.width), ' ');
  for (; !list.eof(); list.skip()) {
    if (rows.size() >= static_cast<size_t>(kMaxHitRows)) return false;
    if (key_waiting && key_waiting()) return true;
    const char* raw = list.record().data() + name.offset;
    for (int i = 0; i < name.width; ++i) upper[static_cast<size_t>(i)] = cp437::upper(raw[i]);
    if (upper.compare(0, first.size(), first) != 0) break;
    // Record 1 of the shared list is its title: its name begins with a
    // blank or the in-use mark, and it must never enter a relevé.
    if (source == HitSource::kShared && list.recno() == 1 && (upper[0] == ' ' || upper[0] == '!'))
      continue;
    if (!name_matches(upper, tokens)) continue;

    HitRow row;
    row.text.assign(raw, static_cast<size_t>(std::min(name.width, kHitNameWidth)));
    row.text.resize(static_cast<size_t>(kHitNameWidth), ' ');
    row.text += ' ';
    row.text.append(list.record().data() + code.offset, static_cast<size_t>(code.width));
    row.text += source == HitSource::kInternal ? " (Int)" : " (Ext)";
    row.source = source;
    row.recno = static_cast<long>(list.recno());
    rows.push_back(std::move(row));
  }
  return false;
}

}  // namespace

AbbrevTokens split_abbrev(std::string_view text) {
  AbbrevTokens tokens;
  for_each_word(text, [&](int k, std::string_view word) {
    tokens[static_cast<size_t>(k - 1)] = std::string(word);
    return true;
  });
  return tokens;
}

AbbrevTokens search_tokens(std::string_view abbrev) {
  AbbrevTokens tokens = split_abbrev(cp437::upper(abbrev));
  if (!tokens[0].empty() && tokens[0][0] == '?') tokens[0].clear();
  return tokens;
}

bool name_matches(std::string_view upper_name, const AbbrevTokens& tokens) {
  if (upper_name.substr(0, tokens[0].size()) != tokens[0]) return false;
  int last = 0;  // the last token that asks for something beyond token 1
  for (int k = 2; k <= kAbbrevTokens; ++k)
    if (!tokens[static_cast<size_t>(k - 1)].empty()) last = k;
  if (last == 0) return true;
  bool ok = true;
  int seen = 1;
  for_each_word(upper_name, [&](int k, std::string_view word) {
    seen = k;
    if (k == 1) return true;
    const std::string& t = tokens[static_cast<size_t>(k - 1)];
    if (word.substr(0, t.size()) != t) ok = false;
    return ok && k < last;
  });
  // A name with fewer words than the abbreviation asks for: its missing
  // words are empty and match only empty tokens.
  return ok && seen >= last;
}

std::vector<HitRow> build_hit_list(std::string_view abbrev, store::Area& internal,
                                   store::Area& shared, const KeyWaiting& key_waiting) {
  const AbbrevTokens tokens = search_tokens(abbrev);
  std::vector<HitRow> rows;
  rows.reserve(static_cast<size_t>(kMaxHitRows));
  if (collect(internal, tokens, HitSource::kInternal, rows, key_waiting)) return rows;
  if (rows.size() >= static_cast<size_t>(kMaxHitRows)) return rows;
  if (key_waiting && key_waiting()) return rows;
  HitRow separator;
  separator.text.assign(static_cast<size_t>(kSeparatorWidth), kSeparatorChar);
  rows.push_back(std::move(separator));
  collect(shared, tokens, HitSource::kShared, rows, key_waiting);
  return rows;
}

int first_species_row(const std::vector<HitRow>& rows) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].source != HitSource::kSeparator) return static_cast<int>(i);
  return -1;
}

}  // namespace orvex::releve
