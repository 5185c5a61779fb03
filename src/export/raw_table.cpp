/*
 * Implements the in-memory raw table and its builder. The builder takes the relevés first to fix
 * the columns, then the lines column by column: add_line stores and hashes each line, end_column
 * resolves one column's lines to rows through an open-addressing table, counts STET and keeps one
 * cell per row, and finish copies the counts, sorts both row orders and numbers the rows. The
 * finished table holds each column's lines and cells as slices of two shared vectors. The field
 * functions map numbers 1 to 8 to the fixed fields and 9 onward to relevé columns.
 */
#include "export/raw_table.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/cp437.h"
#include "platform/text.h"

namespace orvex::exports {

namespace {

// Indexed by field number minus one; field_name, field_type and field_width all rely on this
// shared order.
constexpr const char* kFixedNames[RawTable::kFixedFields] = {
    "STET", "STR", "STR1", "SELEKTIERT", "ARTNAME", "SPCODE1", "TEMPORD", "TWINORD"};
constexpr char kFixedTypes[RawTable::kFixedFields] = {'N', 'C', 'C', 'C', 'C', 'C', 'N', 'N'};
constexpr int kFixedWidths[RawTable::kFixedFields] = {5, 1, 1, 1, 50, 8, 5, 5};

// The empty cell: cell() returns a view of it for rows without a cell, and end_column drops any
// cell equal to it.
constexpr char kBlankCell[RawTable::kCellWidth] = {' ', ' ', ' ', ' '};

std::string number_text(long v, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*ld", width, v);
  std::string s = buf;
  // A number too wide for its field becomes all stars: 123456 in width 5 gives "*****", 42 gives "
  // 42".
  if (static_cast<int>(s.size()) > width) s.assign(static_cast<size_t>(width), '*');
  return s;
}

}  // namespace

std::string join_cell(std::string_view deck, std::string_view soz, std::string_view vit) {
  std::string cell = text::trim_right(deck);
  cell += text::trim_right(soz);
  cell += text::trim_right(vit);
  // Unlike the builder's cells the result is not blank-padded: "2m", "2" and "" give "2m2".
  if (cell.size() > RawTable::kCellWidth) cell.resize(RawTable::kCellWidth);
  return cell;
}

// ---------------------------------------------------------------- RawTable

long RawTable::column_of(std::string_view code) const {
  // Only trailing blanks are removed before upper-casing, the same way add_releve stores the code
  // and keys the index.
  auto it = column_index_.find(cp437::upper(text::trim_right(code)));
  return it == column_index_.end() ? -1 : static_cast<long>(it->second);
}

std::span<const RawEntry> RawTable::entries(size_t col) const {
  const Column& c = columns_[col];
  // A column holds only offsets into entries_ and cells_; a column whose relevé had no lines keeps
  // zero counts and yields an empty span.
  return {entries_.data() + c.first_entry, c.entry_count};
}

std::span<const RawTable::ColumnCell> RawTable::column_cells(size_t col) const {
  const Column& c = columns_[col];
  return {cells_.data() + c.first_cell, c.cell_count};
}

std::string_view RawTable::cell(size_t r, size_t col) const {
  auto cells = column_cells(col);
  // end_column stores a column's cells sorted by row, so a binary search finds the cell; the view
  // points into the table's storage or the static blank cell.
  auto it = std::lower_bound(cells.begin(), cells.end(), static_cast<uint32_t>(r),
                             [](const ColumnCell& c, uint32_t row) { return c.row < row; });
  if (it == cells.end() || it->row != r) return {kBlankCell, kCellWidth};
  return {it->text, kCellWidth};
}

std::string RawTable::field_name(int field) const {
  if (field >= 1 && field <= kFixedFields) return kFixedNames[field - 1];
  if (field > kFixedFields && field <= field_count())
    return columns_[static_cast<size_t>(field - kFixedFields - 1)].code;
  return {};
}

char RawTable::field_type(int field) const {
  if (field >= 1 && field <= kFixedFields) return kFixedTypes[field - 1];
  // Any number outside the fixed fields, invalid ones included, reports the relevé cell's type, as
  // field_width does its width.
  return 'C';
}

int RawTable::field_width(int field) const {
  if (field >= 1 && field <= kFixedFields) return kFixedWidths[field - 1];
  return kCellWidth;
}

int RawTable::field_of(std::string_view name) const {
  const std::string up = cp437::upper(text::trim(name));
  // Fixed names are tried first, so a relevé coded like a fixed field is reached only through
  // column_of or its number.
  for (int f = 1; f <= kFixedFields; ++f)
    if (up == kFixedNames[f - 1]) return f;
  const long col = column_of(up);
  // Column index 0 gives field 9, as kFixedFields + 1 + index.
  return col < 0 ? 0 : kFixedFields + 1 + static_cast<int>(col);
}

std::string RawTable::field_text(size_t r, int field) const {
  const RawRow& row = rows_[r];
  switch (field) {
    case 1: return number_text(row.STET, 5);
    case 2: return std::string(1, row.STR);
    case 3: return std::string(1, row.STR1);
    case 4: return std::string(1, row.SELEKTIERT);
    case 5: return text::pad(row.ARTNAME, kNameWidth);
    case 6: return text::pad(row.SPCODE1, kCodeWidth);
    case 7: return number_text(row.TEMPORD, 5);
    case 8: return number_text(row.TWINORD, 5);
    default:
      if (field > kFixedFields && field <= field_count())
        return std::string(cell(r, static_cast<size_t>(field - kFixedFields - 1)));
      return {};
  }
}

std::string RawTable::species_label(size_t r) const {
  const RawRow& row = rows_[r];
  std::string code = text::pad(row.SPCODE1, kCodeWidth);
  // Index 7 is the eighth character; for a row with STR 'B' and STR1 '2', SPCODE1 "ABCDEFGH" gives
  // "ABCDEFG2".
  if (row.STR != 'F') code[7] = row.STR1;
  return code;
}

void RawTable::set_excluded(size_t r, bool excluded) { rows_[r].SELEKTIERT = excluded ? 'x' : ' '; }

// Any non-blank mark counts as excluded, so toggling such a row clears its mark to blank.
void RawTable::toggle_excluded(size_t r) { set_excluded(r, rows_[r].SELEKTIERT == ' '); }

size_t RawTable::exclude_by_constancy(long at_least, long at_most) {
  size_t n = 0;
  for (RawRow& row : rows_) {
    // Either bound marks a row: with at_least 50 and at_most 1, rows with STET 1 or 60 are marked.
    // TEMPORD and ANZART stay unchanged until renumber().
    if (row.STET >= at_least || row.STET <= at_most) {
      if (row.SELEKTIERT == ' ') ++n;
      row.SELEKTIERT = 'x';
    }
  }
  return n;
}

void RawTable::renumber() {
  long n = 0;
  // Walks order 1, so sort_orders must have run; rows in order 1 that are excluded, kept, kept get
  // TEMPORD 0, 1, 2 and ANZART becomes 2.
  for (uint32_t r : order1_) {
    RawRow& row = rows_[r];
    row.TEMPORD = row.excluded() ? 0 : ++n;
  }
  counters_.ANZART = n;
}

std::vector<uint32_t> RawTable::exported_rows() const {
  std::vector<uint32_t> out;
  out.reserve(static_cast<size_t>(counters_.ANZART));
  for (uint32_t r : order1_)
    if (!rows_[r].excluded()) out.push_back(r);
  return out;
}

void RawTable::sort_orders() {
  // Order 1: upper(ARTNAME) padded to 50, then STR, equal keys in creation
  // order.  The keys fixed width and side by side, sorted through their
  // first sixteen bytes, the rest compared only on a tie.
  const size_t n = rows_.size();
  // Each key is 51 bytes: the upper-cased name blank-padded to 50, then STR.
  constexpr size_t kKey1 = kNameWidth + 1;
  std::string keys1(n * kKey1, ' ');
  for (size_t r = 0; r < n; ++r) {
    const RawRow& row = rows_[r];
    char* k1 = keys1.data() + r * kKey1;
    for (size_t i = 0; i < row.ARTNAME.size() && i < kNameWidth; ++i) k1[i] = cp437::upper(row.ARTNAME[i]);
    k1[kNameWidth] = row.STR;
  }
  auto big_endian = [](const char* p) {
    uint64_t v = 0;
    // Reading eight bytes most significant first makes integer order equal unsigned byte order, so
    // comparing p0 and then p1 compares the first sixteen key bytes.
    for (size_t i = 0; i < 8; ++i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
  };
  struct Item {
    uint64_t p0, p1;
    uint32_t row;
  };
  std::vector<Item> items(n);
  for (size_t r = 0; r < n; ++r) {
    const char* k = keys1.data() + r * kKey1;
    items[r] = {big_endian(k), big_endian(k + 8), static_cast<uint32_t>(r)};
  }
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if (a.p0 != b.p0) return a.p0 < b.p0;
    if (a.p1 != b.p1) return a.p1 < b.p1;
    // memcmp also compares unsigned bytes, so the tail continues the same order; the row index
    // settles exact ties, giving creation order without a stable sort.
    const int c = std::memcmp(keys1.data() + a.row * kKey1 + 16, keys1.data() + b.row * kKey1 + 16, kKey1 - 16);
    if (c != 0) return c < 0;
    return a.row < b.row;
  });
  order1_.resize(n);
  for (size_t i = 0; i < n; ++i) order1_[i] = items[i].row;

  // Order 2: STR, (99999 - STET) as five digits, upper(ARTNAME), equal keys
  // in creation order.  Among rows of one layer the rest of the key and the
  // tie rule rank them as order 1 does, so a row's place in order 1 stands
  // for it.
  std::vector<uint64_t> keys2(n);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t r = order1_[i];
    const RawRow& row = rows_[r];
    // A higher STET gives a smaller number and so comes first; STET is capped at 99999, and STET
    // 12 gives 99987.
    const auto down = static_cast<uint64_t>(std::max(0L, 99999 - std::min(row.STET, 99999L)));
    // STR sits in the top byte, the descending count in bits 32 to 55 (99999 fits in 24 bits), the
    // row's place in order 1 in the low 32 bits; all keys differ, so a plain sort gives one fixed
    // result.
    keys2[i] = (static_cast<uint64_t>(static_cast<unsigned char>(row.STR)) << 56) | (down << 32) | i;
  }
  std::sort(keys2.begin(), keys2.end());
  order2_.resize(n);
  for (size_t i = 0; i < n; ++i) order2_[i] = order1_[static_cast<size_t>(keys2[i] & 0xFFFFFFFFu)];
}

// ---------------------------------------------------------------- builder

RawTableBuilder::RawTableBuilder(RawTableHooks hooks) : hooks_(std::move(hooks)) {}

long RawTableBuilder::add_releve(std::string_view code, bool excluded) {
  ExportCounters& c = table_.counters_;
  // Every relevé counts in ANZAUFG; excluded ones get no column and only raise ANZAUFE.
  ++c.ANZAUFG;
  if (excluded) {
    ++c.ANZAUFE;
    return -1;
  }
  const size_t col = table_.columns_.size();
  RawTable::Column column;
  column.code = text::trim_right(code);
  table_.columns_.push_back(std::move(column));
  // The first of two equal codes keeps the lookup; codes are unique in a
  // file set regardless of case.
  table_.column_index_.emplace(cp437::upper(table_.columns_.back().code), static_cast<uint32_t>(col));
  ++c.ANZAUF;
  return static_cast<long>(col);
}

void RawTableBuilder::reserve_releves(size_t releves) {
  table_.columns_.reserve(releves);
  table_.column_index_.reserve(releves);
}

void RawTableBuilder::reserve_lines(size_t lines) { table_.entries_.reserve(lines); table_.cells_.reserve(lines); }

namespace {

// The program's upper-casing as a table: the key of every line goes
// through it.
const std::array<char, 256> kUpper = [] {
  std::array<char, 256> t{};
  // Filled once during static initialization, so upper_word looks bytes up instead of calling
  // cp437::upper for each.
  for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = static_cast<char>(cp437::upper(static_cast<uint8_t>(c)));
  return t;
}();

// Room for a row key: upper(name) + STR, zero-filled to whole words.
constexpr size_t kKeyWords = (RawTable::kNameWidth + 1 + 7) / 8;

// upper() on the eight bytes of a word: a-z by bit arithmetic, a word
// with bytes from 128 on through the table.
uint64_t upper_word(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  // A single byte from 128 on sends the whole word through the table.
  if (w & kHigh) {
    char b[8];
    std::memcpy(b, &w, 8);
    for (char& c : b) c = kUpper[static_cast<uint8_t>(c)];
    std::memcpy(&w, b, 8);
    return w;
  }
  // Bytes below 128: the high bit of (b + 0x80 - x) is set when b >= x.
  const uint64_t from_a = w + kOnes * (0x80 - 'a');
  const uint64_t past_z = w + kOnes * (0x80 - 'z' - 1);
  // Worked for 'c' (0x63): 0x63 + 0x1F = 0x82 has the high bit, 0x63 + 0x05 = 0x68 has not, so
  // lower holds 0x80 in that byte; shifted right by two it is 0x20 and the XOR gives 0x43, 'C'. No
  // byte below 128 carries into its neighbour, so byte order does not matter.
  const uint64_t lower = from_a & ~past_z & kHigh;
  return w ^ (lower >> 2);
}

uint64_t mix64(uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebull;
  x ^= x >> 31;
  return x;
}

// Two independent hashes of a key of `len` bytes held zero-filled in
// whole words: a 64-bit one and a 32-bit one with other constants.
void key_hashes(const uint64_t* words, size_t len, uint64_t& h1, uint32_t& h2) {
  // The length enters both seeds, and b sees each word rotated by 29 bits, so the two hashes come
  // from differently arranged input.
  uint64_t a = 0x9E3779B97F4A7C15ull ^ len;
  uint64_t b = 0xC2B2AE3D27D4EB4Full + len;
  const size_t n = (len + 7) / 8;
  for (size_t i = 0; i < n; ++i) {
    a = (a ^ words[i]) * 0xff51afd7ed558ccdull;
    a ^= a >> 32;
    b = (b ^ ((words[i] << 29) | (words[i] >> 35))) * 0xc4ceb9fe1a85ec53ull;
    b ^= b >> 29;
  }
  h1 = mix64(a);
  b = mix64(b + 0x165667B19E3779F9ull);
  // Folding the high half into the low one lets all 64 bits of b affect the 32-bit check.
  h2 = static_cast<uint32_t>(b ^ (b >> 32));
}

void copy_padded(char (&to)[4], std::string_view from) {
  const size_t n = std::min<size_t>(from.size(), 4);
  std::memcpy(to, kBlankCell, 4);
  std::memcpy(to, from.data(), n);
}

std::string_view trimmed_right(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

uint32_t RawTableBuilder::find_or_add(uint64_t hash, uint32_t check, bool& added) {
  added = false;
  // Grows when half the slots are used, so a probe always reaches an empty slot; sizes start at
  // 1024 and double, staying powers of two so the mask can stand for a modulo. With 512 rows in
  // 1024 slots, the next lookup doubles the table first.
  if (slots_.empty() || slot_rows_ * 2 >= slots_.size()) {
    // Grow and reinsert.
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<size_t>(1024, old.size() * 2), Slot{});
    const size_t mask = slots_.size() - 1;
    for (const Slot& o : old) {
      if (o.row == UINT32_MAX) continue;
      size_t i = o.hash & mask;
      while (slots_[i].row != UINT32_MAX) i = (i + 1) & mask;
      slots_[i] = o;
    }
  }
  const size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  for (;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.row == UINT32_MAX) break;
    // A row matches on both hashes alone; the key bytes are not compared.
    if (slot.hash == hash && slot.check == check) return slot.row;
  }
  // Rows are numbered in the order they are added, so each new number equals the size of rows_ and
  // stet_ just before end_column pushes the row.
  const uint32_t r = static_cast<uint32_t>(slot_rows_++);
  slots_[i] = {hash, check, r};
  added = true;
  return r;
}

void RawTableBuilder::add_line(size_t col, std::string_view name, char str, std::string_view deck,
                               std::string_view soz, std::string_view vit) {
  // A change of column ends the previous one first, so its lines are resolved before this column's
  // entries start at the current end of entries_.
  if (static_cast<long>(col) != open_col_) {
    end_column();
    open_col_ = static_cast<long>(col);
    RawTable::Column& column = table_.columns_[col];
    column.first_entry = static_cast<uint32_t>(table_.entries_.size());
  }
  PendingLine& l = lines_.emplace_back();
  // Trailing blanks a word at a time: a stored name fills a third of its
  // field.
  name = name.substr(0, RawTable::kNameWidth);
  size_t len = name.size();
  // Example: "Carex flacca" padded to 50: the blank words at 42, 34, 26 and 18 are dropped, the
  // word at 10 holds "ca" and stops the loop, and trimmed_right cuts the rest to 12 bytes.
  for (uint64_t w; len >= 8; len -= 8) {
    std::memcpy(&w, name.data() + len - 8, 8);
    if (w != 0x2020202020202020ull) break;
  }
  const std::string_view stored = trimmed_right(name.substr(0, len));
  std::memcpy(l.name, stored.data(), stored.size());
  l.name_len = static_cast<uint8_t>(stored.size());
  l.str = str;

  // The row key upper(name) + STR, hashed; its slot is fetched while the
  // rest of the column comes in.
  uint64_t words[kKeyWords] = {};
  char* key = reinterpret_cast<char*>(words);
  std::memcpy(key, stored.data(), stored.size());
  // Only words holding name bytes are upper-cased; STR is placed afterwards, so it enters the key
  // unchanged, and the bytes past it stay zero as key_hashes needs.
  for (size_t i = 0; i * 8 < stored.size(); ++i) words[i] = upper_word(words[i]);
  key[stored.size()] = str;
  key_hashes(words, stored.size() + 1, l.hash, l.check);
  // The prefetch is only a hint; if the slot table grows before the column ends, the lookup still
  // finds the row.
  if (!slots_.empty()) __builtin_prefetch(&slots_[l.hash & (slots_.size() - 1)]);

  copy_padded(l.deck, deck);
  // The cell: cover, sociability and vitality without trailing blanks,
  // joined and cut to four.
  std::memcpy(l.cell, kBlankCell, 4);
  size_t at = 0;
  for (std::string_view part : {deck, soz, vit}) {
    part = trimmed_right(part);
    // The same joining as join_cell, but blank-padded: deck "2", soz "3" and an empty vit give
    // "23" and two blanks.
    for (size_t k = 0; k < part.size() && at < 4; ++k) l.cell[at++] = part[k];
  }
}

void RawTableBuilder::end_column() {
  if (open_col_ < 0) return;
  RawTable::Column& column = table_.columns_[static_cast<size_t>(open_col_)];
  // Rows first (their counts fetched meanwhile), then the lines in order.
  std::vector<uint32_t>& rows = line_rows_;
  rows.resize(lines_.size());
  // New rows take their fields from the hooks here, in order of first appearance; TEMPORD counts
  // them only until renumber() in finish() replaces it.
  for (size_t i = 0; i < lines_.size(); ++i) {
    const PendingLine& l = lines_[i];
    bool created = false;
    const uint32_t r = find_or_add(l.hash, l.check, created);
    rows[i] = r;
    if (!created) {
      __builtin_prefetch(&stet_[r], 1);
      continue;
    }
    stet_.push_back(0);
    RawRow row;
    row.ARTNAME.assign(l.name, l.name_len);
    row.STR = l.str;
    row.STR1 = hooks_.user_layer ? hooks_.user_layer(l.str) : ' ';
    ++table_.counters_.ANZART;
    row.TEMPORD = table_.counters_.ANZART;
    row.SPCODE1 = text::pad(hooks_.species_code ? hooks_.species_code(row.ARTNAME) : std::string(),
                            RawTable::kCodeWidth);
    table_.rows_.push_back(std::move(row));
  }
  for (size_t i = 0; i < lines_.size(); ++i) {
    const PendingLine& l = lines_[i];
    const uint32_t r = rows[i];
    // Every line counts, so two lines of one species and layer in a relevé raise STET by two and
    // both stay entries.
    ++stet_[r];
    RawEntry e;
    e.row = r;
    std::memcpy(e.deck, l.deck, 4);
    table_.entries_.push_back(e);
    RawTable::ColumnCell c;
    c.row = r;
    std::memcpy(c.text, l.cell, 4);
    pending_.push_back(c);
  }
  lines_.clear();

  // One cell per row: the later line of the same row wins.  A relevé has a
  // few dozen lines: insertion sort, stable.
  for (size_t i = 1; i < pending_.size(); ++i) {
    const RawTable::ColumnCell c = pending_[i];
    size_t j = i;
    for (; j > 0 && pending_[j - 1].row > c.row; --j) pending_[j] = pending_[j - 1];
    pending_[j] = c;
  }
  column.first_cell = static_cast<uint32_t>(table_.cells_.size());
  for (size_t i = 0; i < pending_.size(); ++i) {
    // The duplicate test comes before the blank test, so a later blank cell leaves the row without
    // a cell even when an earlier line had one.
    if (i + 1 < pending_.size() && pending_[i + 1].row == pending_[i].row) continue;
    if (std::memcmp(pending_[i].text, kBlankCell, RawTable::kCellWidth) == 0) continue;
    table_.cells_.push_back(pending_[i]);
  }
  column.cell_count = static_cast<uint32_t>(table_.cells_.size() - column.first_cell);
  column.entry_count = static_cast<uint32_t>(table_.entries_.size() - column.first_entry);
  pending_.clear();
  open_col_ = -1;
}

RawTable RawTableBuilder::finish() {
  end_column();
  // Frees the slot table and the counts; the table is moved out, so nothing useful is left in the
  // builder after this call.
  slots_ = std::vector<Slot>();
  for (size_t r = 0; r < stet_.size(); ++r) table_.rows_[r].STET = stet_[r];
  stet_ = std::vector<uint32_t>();
  // Sorting must come first, because renumber walks order 1.
  table_.sort_orders();
  table_.renumber();
  table_.current_ = RowOrder::kLayerConstancy;
  return std::move(table_);
}

RawTable build_raw_table(const std::vector<ReleveValues>& releves, const RawTableHooks& hooks) {
  RawTableBuilder b(hooks);
  std::vector<long> cols;
  cols.reserve(releves.size());
  // All relevés go first so every column number is fixed before any line; excluded relevés get -1
  // and their lines are skipped.
  for (const ReleveValues& r : releves) cols.push_back(b.add_releve(r.code, r.excluded));
  for (size_t i = 0; i < releves.size(); ++i) {
    if (cols[i] < 0) continue;
    for (const LineValues& l : releves[i].lines)
      b.add_line(static_cast<size_t>(cols[i]), l.name, l.str, l.deck, l.soz, l.vit);
  }
  return b.finish();
}

}  // namespace orvex::exports
