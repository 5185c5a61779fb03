#include "releve/abbrev_search.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>

#include "fileset/tables.h"
#include "platform/cp437.h"
#include "store/table_stamp.h"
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

// The second words of a list's names, for searches without a first token
// ("? FLAC"): one entry per name with a second word, sorted by that word
// upper-cased and then by the name's place in the list's order.  The
// entries whose word begins with token 2 lie side by side; a range-minimum
// table hands them out by place, smallest first, so a search reads only the
// names it shows and those that fail a later token, however long the list.
class SecondWords {
 public:
  // Current while the list's table with its writes and record count, its
  // controlling order and the hiding of deleted records are those it was
  // built from.
  struct Stamp {
    store::TableStamp table;
    uint32_t records = 0;
    int order = 0;
    std::string index;
    bool hide_deleted = false;
    bool operator==(const Stamp&) const = default;
  };
  static Stamp stamp_of(const store::Area& list) {
    return {store::table_stamp(list.table()), list.table().record_count(), list.order(),
            list.index_path(list.order()), list.owner().deleted_hidden()};
  }

  // Walks the list in its controlling order (its record pointer moves).
  SecondWords(store::Area& list, const store::Field& name) : stamp_(stamp_of(list)) {
    const char* upper = upper_table().to;
    uint32_t place = 0;
    for (list.go_top(); !list.eof(); list.skip(), ++place) {
      const uint32_t recno = list.recno();
      const std::string_view text(list.record().data() + name.offset, static_cast<size_t>(name.width));
      for_each_word(text, [&](int k, std::string_view word) {
        if (k < 2) return true;
        Entry e;
        e.word.resize(word.size());
        for (size_t i = 0; i < word.size(); ++i) e.word[i] = upper[static_cast<unsigned char>(word[i])];
        for (size_t i = 0; i < 8; ++i)
          e.head = (e.head << 8) | (i < e.word.size() ? static_cast<unsigned char>(e.word[i]) : 0u);
        e.place = place;
        e.recno = recno;
        entries_.push_back(std::move(e));
        return false;
      });
    }
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
      if (a.head != b.head) return a.head < b.head;
      const int c = a.word.compare(b.word);
      return c != 0 ? c < 0 : a.place < b.place;
    });
    // min_[j][i]: the entry with the smallest place among i .. i + 2^j - 1.
    const size_t n = entries_.size();
    min_.emplace_back(n);
    for (size_t i = 0; i < n; ++i) min_[0][i] = static_cast<uint32_t>(i);
    for (size_t j = 1; (size_t{1} << j) <= n; ++j) {
      const size_t half = size_t{1} << (j - 1);
      std::vector<uint32_t>& level = min_.emplace_back(n - (size_t{1} << j) + 1);
      const std::vector<uint32_t>& below = min_[j - 1];
      for (size_t i = 0; i < level.size(); ++i) level[i] = smaller(below[i], below[i + half]);
    }
  }

  const Stamp& stamp() const { return stamp_; }

  // Calls f(recno) for the names whose second word begins with `prefix`
  // (upper case), in the list's order, until f returns false.
  template <class F>
  void for_each_in_order(std::string_view prefix, F&& f) const {
    auto lo = std::lower_bound(entries_.begin(), entries_.end(), prefix,
                               [](const Entry& e, std::string_view p) { return std::string_view(e.word) < p; });
    auto hi = std::partition_point(lo, entries_.end(), [&](const Entry& e) {
      return std::string_view(e.word).substr(0, prefix.size()) == prefix;
    });
    struct Range {
      uint32_t best, from, to;  // the smallest place's entry in [from, to)
    };
    auto later = [this](const Range& a, const Range& b) { return entries_[a.best].place > entries_[b.best].place; };
    std::vector<Range> heap;
    auto push = [&](size_t from, size_t to) {
      if (from >= to) return;
      heap.push_back({least(from, to), static_cast<uint32_t>(from), static_cast<uint32_t>(to)});
      std::push_heap(heap.begin(), heap.end(), later);
    };
    push(static_cast<size_t>(lo - entries_.begin()), static_cast<size_t>(hi - entries_.begin()));
    while (!heap.empty()) {
      std::pop_heap(heap.begin(), heap.end(), later);
      const Range r = heap.back();
      heap.pop_back();
      if (!f(entries_[r.best].recno)) return;
      push(r.from, r.best);
      push(r.best + 1, r.to);
    }
  }

 private:
  struct Entry {
    std::string word;
    uint64_t head = 0;  // the word's first eight bytes, big-endian, zero-filled
    uint32_t place = 0;
    uint32_t recno = 0;
  };
  uint32_t smaller(uint32_t a, uint32_t b) const { return entries_[a].place <= entries_[b].place ? a : b; }
  // The entry with the smallest place in [from, to), to > from.
  uint32_t least(size_t from, size_t to) const {
    const size_t j = static_cast<size_t>(std::bit_width(to - from) - 1);
    return smaller(min_[j][from], min_[j][to - (size_t{1} << j)]);
  }

  Stamp stamp_;
  std::vector<Entry> entries_;
  std::vector<std::vector<uint32_t>> min_;
};

// The second-word index of a list, built when it is missing or stale.  The
// entry screen searches two lists; a few more are kept for other callers.
const SecondWords& second_words(store::Area& list, const store::Field& name) {
  static std::vector<std::unique_ptr<SecondWords>> cache;
  const SecondWords::Stamp now = SecondWords::stamp_of(list);
  for (size_t i = 0; i < cache.size(); ++i) {
    if (cache[i]->stamp() == now) {
      std::rotate(cache.begin(), cache.begin() + static_cast<long>(i), cache.begin() + static_cast<long>(i) + 1);
      return *cache.front();
    }
  }
  // A stale index of the same table goes.
  std::erase_if(cache, [&](const std::unique_ptr<SecondWords>& c) {
    return c->stamp().table.serial == now.table.serial;
  });
  if (cache.size() >= 4) cache.pop_back();
  cache.insert(cache.begin(), std::make_unique<SecondWords>(list, name));
  return *cache.front();
}

// Without a first token, with token 2: the names come from the second-word
// index in the list's order, each checked against the whole rule as it
// stands in the table now.
bool collect_by_second_word(store::Area& list, const AbbrevTokens& tokens, const Matcher& match,
                            HitSource source, std::vector<HitRow>& rows, const KeyWaiting& key_waiting) {
  const store::Field& name = list.field(list.field_index(fileset::fld::ARTNAME));
  const store::Field& code = list.field(list.field_index(fileset::fld::SPCODE1));
  const SecondWords& words = second_words(list, name);
  store::DbfTable& t = list.table();
  const bool hide = list.owner().deleted_hidden();
  const size_t length = static_cast<size_t>(list.layout().record_length);
  // The shared list's title record, as collect_from_top tells it.
  std::string title;
  if (source == HitSource::kShared && t.record_count() > 0) {
    const char* first = t.record(1);
    if (first[name.offset] == ' ' || first[name.offset] == '!') title.assign(first, length);
  }
  bool stopped = false;
  words.for_each_in_order(tokens[1], [&](uint32_t recno) {
    if (rows.size() >= static_cast<size_t>(kMaxHitRows)) return false;
    if (key_waiting && key_waiting()) {
      stopped = true;
      return false;
    }
    const char* rec = t.record(recno);
    if (hide && rec[0] == '*') return true;
    const std::string_view text(rec + name.offset, static_cast<size_t>(name.width));
    if ((text[0] == ' ' || text[0] == '!') && !title.empty() && title.compare(0, length, rec, length) == 0)
      return true;
    if (match(text)) rows.push_back(make_row(rec, name, code, source, static_cast<long>(recno)));
    return true;
  });
  return stopped;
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
  if (tokens[0].empty()) {
    if (!tokens[1].empty() && list.order() > 0)
      return collect_by_second_word(list, tokens, match, source, rows, key_waiting);
    return collect_from_top(list, match, source, rows, key_waiting);
  }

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
  // The second-word indexes are brought up to date by every search, so the
  // first one after a change of a list (the screen's first, as a rule) pays
  // for it and not a later "?".
  for (store::Area* list : {&internal, &shared})
    if (list->used() && list->order() > 0)
      second_words(*list, list->field(list->field_index(fileset::fld::ARTNAME)));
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
