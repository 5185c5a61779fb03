#include "releve/abbrev_search.h"

#include <algorithm>
#include <cstdint>

#include "fileset/tables.h"
#include "platform/cp437.h"
#include "store/work_areas.h"

namespace orvex::releve {

namespace {

// The separator set as a table: a walk without a first token tests every
// character of up to a whole list's names.
struct SeparatorTable {
  bool is[256] = {};
  constexpr SeparatorTable() {
    for (char c : kAbbrevSeparators) is[static_cast<unsigned char>(c)] = true;
  }
};
constexpr SeparatorTable kSeparatorTable;

bool is_separator(char c) { return kSeparatorTable.is[static_cast<unsigned char>(c)]; }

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

struct UpperTable {
  char to[256] = {};
  UpperTable() {
    for (int c = 0; c < 256; ++c) to[c] = static_cast<char>(cp437::upper(static_cast<uint8_t>(c)));
  }
};
const UpperTable& upper_table() {
  static const UpperTable table;
  return table;
}

// Whether `text`, upper-cased as it is read, begins with `prefix`.
bool begins_with(std::string_view text, std::string_view prefix, const char* upper) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (upper[static_cast<unsigned char>(text[i])] != prefix[i]) return false;
  return true;
}

// The matching rule over a name in any case, in one pass: each character
// is upper-cased only when it is compared, and a name fails at its first
// differing character.
class Matcher {
 public:
  explicit Matcher(const AbbrevTokens& tokens) : tokens_(tokens), upper_(upper_table().to) {
    for (int k = 2; k <= kAbbrevTokens; ++k)
      if (!tokens_[static_cast<size_t>(k - 1)].empty()) last_ = k;
  }

  // Token 1 alone: the walks in name order stop at the first name without it.
  bool first_token(std::string_view name) const { return begins_with(name, tokens_[0], upper_); }

  bool operator()(std::string_view name) const {
    if (!first_token(name)) return false;
    const size_t n = name.size();
    size_t i = 0;
    while (i < n && is_separator(name[i])) ++i;
    while (i < n && !is_separator(name[i])) ++i;
    for (int k = 2; k <= last_; ++k) {
      while (i < n && is_separator(name[i])) ++i;
      // A missing word is empty: it cannot hold the last token asked for.
      if (i >= n) return false;
      for (char c : tokens_[static_cast<size_t>(k - 1)]) {
        if (i >= n || upper_[static_cast<unsigned char>(name[i])] != c) return false;
        ++i;
      }
      while (i < n && !is_separator(name[i])) ++i;
    }
    return true;
  }

 private:
  const AbbrevTokens& tokens_;
  const char* upper_;
  int last_ = 1;  // the last token that asks for something
};

// One hit row from a list record.
HitRow make_row(const char* record, const store::Field& name, const store::Field& code,
                HitSource source, long recno) {
  HitRow row;
  row.text.assign(record + name.offset, static_cast<size_t>(std::min(name.width, kHitNameWidth)));
  row.text.resize(static_cast<size_t>(kHitNameWidth), ' ');
  row.text += ' ';
  row.text.append(record + code.offset, static_cast<size_t>(code.width));
  row.text += source == HitSource::kInternal ? " (Int)" : " (Ext)";
  row.source = source;
  row.recno = recno;
  return row;
}

// Without a first token the walk starts at the top and may read a whole
// list: it runs over the records where they lie in the table's cache and
// keeps copies of the matching ones; their record numbers are looked up
// afterwards by name (at most 10 searches).  Identical records are found in
// the same order both ways, since equal keys stand in record-number order.
bool collect_from_top(store::Area& list, const Matcher& match, HitSource source,
                      std::vector<HitRow>& rows, const KeyWaiting& key_waiting) {
  const store::Field& name = list.field(list.field_index(fileset::fld::ARTNAME));
  const store::Field& code = list.field(list.field_index(fileset::fld::SPCODE1));
  const size_t room = static_cast<size_t>(kMaxHitRows) - rows.size();

  // Record 1 of the shared list is its title: its name begins with a blank
  // or the in-use mark, and it must never enter a relevé.
  std::string title;
  if (source == HitSource::kShared && list.record_count() > 0) {
    list.go_to(1);
    const char first = list.record()[static_cast<size_t>(name.offset)];
    if (first == ' ' || first == '!') title = list.record();
  }

  const size_t length = static_cast<size_t>(list.layout().record_length);
  std::vector<std::string> found;
  bool stopped = false;
  list.for_each_visible([&](const char* rec) {
    if (found.size() >= room) return false;
    if (key_waiting && key_waiting()) {
      stopped = true;
      return false;
    }
    const char first = rec[name.offset];
    if ((first == ' ' || first == '!') && !title.empty() && title.compare(0, length, rec, length) == 0)
      return true;
    if (match(std::string_view(rec + name.offset, static_cast<size_t>(name.width))))
      found.emplace_back(rec, length);
    return true;
  });

  const char* upper = upper_table().to;
  size_t i = 0;
  while (i < found.size()) {
    const size_t before = i;
    std::string key(found[i], static_cast<size_t>(name.offset), static_cast<size_t>(name.width));
    for (char& c : key) c = upper[static_cast<unsigned char>(c)];
    for (list.seek(key); !list.eof() && i < found.size(); list.skip()) {
      const std::string& rec = list.record();
      if (!begins_with(std::string_view(rec).substr(static_cast<size_t>(name.offset)), key, upper))
        break;
      if (rec == found[i]) {
        rows.push_back(make_row(rec.data(), name, code, source, static_cast<long>(list.recno())));
        ++i;
      }
    }
    if (i == before) ++i;  // not there any more: nothing to show for it
  }
  return stopped;
}

// Walks one list from the first name beginning with token 1 as long as the
// names begin with it.  True when a waiting key stopped the walk.
bool collect(store::Area& list, const AbbrevTokens& tokens, HitSource source,
             std::vector<HitRow>& rows, const KeyWaiting& key_waiting) {
  const Matcher match(tokens);
  if (tokens[0].empty()) return collect_from_top(list, match, source, rows, key_waiting);

  const store::Field& name = list.field(list.field_index(fileset::fld::ARTNAME));
  const store::Field& code = list.field(list.field_index(fileset::fld::SPCODE1));
  for (list.seek(tokens[0]); !list.eof(); list.skip()) {
    if (rows.size() >= static_cast<size_t>(kMaxHitRows)) return false;
    if (key_waiting && key_waiting()) return true;
    const char* raw = list.record().data();
    const std::string_view text(raw + name.offset, static_cast<size_t>(name.width));
    if (!match.first_token(text)) break;
    if (source == HitSource::kShared && list.recno() == 1 && (text[0] == ' ' || text[0] == '!'))
      continue;  // the title record (see above)
    if (!match(text)) continue;
    rows.push_back(make_row(raw, name, code, source, static_cast<long>(list.recno())));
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

bool name_matches(std::string_view name, const AbbrevTokens& tokens) {
  return Matcher(tokens)(name);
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
