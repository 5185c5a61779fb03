#include "export/raw_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/cp437.h"
#include "platform/text.h"

namespace orvex::exports {

namespace {

constexpr const char* kFixedNames[RawTable::kFixedFields] = {
    "STET", "STR", "STR1", "SELEKTIERT", "ARTNAME", "SPCODE1", "TEMPORD", "TWINORD"};
constexpr char kFixedTypes[RawTable::kFixedFields] = {'N', 'C', 'C', 'C', 'C', 'C', 'N', 'N'};
constexpr int kFixedWidths[RawTable::kFixedFields] = {5, 1, 1, 1, 50, 8, 5, 5};

constexpr char kBlankCell[RawTable::kCellWidth] = {' ', ' ', ' ', ' '};

std::string number_text(long v, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*ld", width, v);
  std::string s = buf;
  if (static_cast<int>(s.size()) > width) s.assign(static_cast<size_t>(width), '*');
  return s;
}

}  // namespace

std::string join_cell(std::string_view deck, std::string_view soz, std::string_view vit) {
  std::string cell = text::trim_right(deck);
  cell += text::trim_right(soz);
  cell += text::trim_right(vit);
  if (cell.size() > RawTable::kCellWidth) cell.resize(RawTable::kCellWidth);
  return cell;
}

// ---------------------------------------------------------------- RawTable

long RawTable::column_of(std::string_view code) const {
  auto it = column_index_.find(cp437::upper(text::trim_right(code)));
  return it == column_index_.end() ? -1 : static_cast<long>(it->second);
}

std::span<const RawEntry> RawTable::entries(size_t col) const {
  const Column& c = columns_[col];
  return {entries_.data() + c.first_entry, c.entry_count};
}

std::span<const RawTable::ColumnCell> RawTable::column_cells(size_t col) const {
  const Column& c = columns_[col];
  return {cells_.data() + c.first_cell, c.cell_count};
}

std::string_view RawTable::cell(size_t r, size_t col) const {
  auto cells = column_cells(col);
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
  return 'C';
}

int RawTable::field_width(int field) const {
  if (field >= 1 && field <= kFixedFields) return kFixedWidths[field - 1];
  return kCellWidth;
}

int RawTable::field_of(std::string_view name) const {
  const std::string up = cp437::upper(text::trim(name));
  for (int f = 1; f <= kFixedFields; ++f)
    if (up == kFixedNames[f - 1]) return f;
  const long col = column_of(up);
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
  if (row.STR != 'F') code[7] = row.STR1;
  return code;
}

void RawTable::set_excluded(size_t r, bool excluded) { rows_[r].SELEKTIERT = excluded ? 'x' : ' '; }

void RawTable::toggle_excluded(size_t r) { set_excluded(r, rows_[r].SELEKTIERT == ' '); }

size_t RawTable::exclude_by_constancy(long at_least, long at_most) {
  size_t n = 0;
  for (RawRow& row : rows_) {
    if (row.STET >= at_least || row.STET <= at_most) {
      if (row.SELEKTIERT == ' ') ++n;
      row.SELEKTIERT = 'x';
    }
  }
  return n;
}

void RawTable::renumber() {
  long n = 0;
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
  // Each order's keys as the index would hold them, fixed width and side
  // by side; sorted through their first eight bytes, the rest compared
  // only on a tie, equal keys in creation order.
  const size_t n = rows_.size();
  constexpr size_t kKey1 = kNameWidth + 1;      // upper(ARTNAME) + STR
  constexpr size_t kKey2 = 1 + 5 + kNameWidth;  // STR + (99999 - STET) + upper(ARTNAME)
  std::string keys1(n * kKey1, ' '), keys2(n * kKey2, ' ');
  for (size_t r = 0; r < n; ++r) {
    const RawRow& row = rows_[r];
    char* k1 = keys1.data() + r * kKey1;
    char* k2 = keys2.data() + r * kKey2;
    for (size_t i = 0; i < row.ARTNAME.size() && i < kNameWidth; ++i) {
      k1[i] = cp437::upper(row.ARTNAME[i]);
      k2[6 + i] = k1[i];
    }
    k1[kNameWidth] = row.STR;
    k2[0] = row.STR;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05ld", std::max(0L, 99999 - std::min(row.STET, 99999L)));
    std::memcpy(k2 + 1, digits, 5);
  }
  auto sorted = [n](const std::string& keys, size_t width) {
    struct Item {
      uint64_t prefix;
      uint32_t row;
    };
    std::vector<Item> items(n);
    for (size_t r = 0; r < n; ++r) {
      uint64_t p = 0;
      for (size_t i = 0; i < 8; ++i) p = (p << 8) | static_cast<unsigned char>(keys[r * width + i]);
      items[r] = {p, static_cast<uint32_t>(r)};
    }
    std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
      if (a.prefix != b.prefix) return a.prefix < b.prefix;
      const int c = std::memcmp(keys.data() + a.row * width + 8, keys.data() + b.row * width + 8, width - 8);
      if (c != 0) return c < 0;
      return a.row < b.row;
    });
    std::vector<uint32_t> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = items[i].row;
    return out;
  };
  order1_ = sorted(keys1, kKey1);
  order2_ = sorted(keys2, kKey2);
}

// ---------------------------------------------------------------- builder

RawTableBuilder::RawTableBuilder(RawTableHooks hooks) : hooks_(std::move(hooks)) {}

long RawTableBuilder::add_releve(std::string_view code, bool excluded) {
  ExportCounters& c = table_.counters_;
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

void RawTableBuilder::close_column() {
  if (open_col_ < 0) return;
  RawTable::Column& column = table_.columns_[static_cast<size_t>(open_col_)];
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
    if (i + 1 < pending_.size() && pending_[i + 1].row == pending_[i].row) continue;
    if (std::memcmp(pending_[i].text, kBlankCell, RawTable::kCellWidth) == 0) continue;
    table_.cells_.push_back(pending_[i]);
  }
  column.cell_count = static_cast<uint32_t>(table_.cells_.size() - column.first_cell);
  column.entry_count = static_cast<uint32_t>(table_.entries_.size() - column.first_entry);
  pending_.clear();
  open_col_ = -1;
}

void RawTableBuilder::reserve_lines(size_t lines) { table_.entries_.reserve(lines); table_.cells_.reserve(lines); }

namespace {

// Two independent hashes of a key: 64-bit FNV-1a with a final mix, and a
// 32-bit multiplicative hash with another seed.
void key_hashes(std::string_view key, uint64_t& h1, uint32_t& h2) {
  uint64_t a = 14695981039346656037ull;
  uint64_t b = 0x9E3779B97F4A7C15ull;
  for (unsigned char c : key) {
    a ^= c;
    a *= 1099511628211ull;
    b = (b ^ c) * 0xff51afd7ed558ccdull;
    b ^= b >> 31;
  }
  a ^= a >> 29;
  a *= 0xbf58476d1ce4e5b9ull;
  a ^= a >> 32;
  b ^= b >> 33;
  b *= 0xc4ceb9fe1a85ec53ull;
  b ^= b >> 29;
  h1 = a;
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
    if (slot.hash == hash && slot.check == check) return slot.row;
  }
  const uint32_t r = static_cast<uint32_t>(slot_rows_++);
  slots_[i] = {hash, check, r};
  added = true;
  return r;
}

bool RawTableBuilder::add_line(size_t col, std::string_view name, char str, std::string_view deck,
                               std::string_view soz, std::string_view vit) {
  if (static_cast<long>(col) != open_col_) {
    close_column();
    open_col_ = static_cast<long>(col);
    RawTable::Column& column = table_.columns_[col];
    column.first_entry = static_cast<uint32_t>(table_.entries_.size());
  }
  const std::string_view stored = trimmed_right(name.substr(0, RawTable::kNameWidth));
  key_.resize(stored.size() + 1);
  for (size_t i = 0; i < stored.size(); ++i) key_[i] = cp437::upper(stored[i]);
  key_[stored.size()] = str;

  bool created = false;
  uint64_t h1 = 0;
  uint32_t h2 = 0;
  key_hashes(key_, h1, h2);
  const uint32_t r = find_or_add(h1, h2, created);
  if (!created) {
    ++stet_[r];
  } else {
    stet_.push_back(1);
    RawRow row;
    row.ARTNAME = std::string(stored);
    row.STR = str;
    row.STET = 1;
    row.STR1 = hooks_.user_layer ? hooks_.user_layer(str) : ' ';
    ++table_.counters_.ANZART;
    row.TEMPORD = table_.counters_.ANZART;
    row.SPCODE1 = text::pad(hooks_.species_code ? hooks_.species_code(row.ARTNAME) : std::string(),
                            RawTable::kCodeWidth);
    table_.rows_.push_back(std::move(row));
  }

  RawEntry e;
  e.row = r;
  copy_padded(e.deck, deck);
  table_.entries_.push_back(e);

  // The cell: cover, sociability and vitality without trailing blanks,
  // joined and cut to four.
  RawTable::ColumnCell c;
  c.row = r;
  std::memcpy(c.text, kBlankCell, 4);
  size_t at = 0;
  for (std::string_view part : {deck, soz, vit}) {
    part = trimmed_right(part);
    for (size_t k = 0; k < part.size() && at < 4; ++k) c.text[at++] = part[k];
  }
  pending_.push_back(c);
  return created;
}

RawTable RawTableBuilder::finish() {
  close_column();
  slots_ = std::vector<Slot>();
  for (size_t r = 0; r < stet_.size(); ++r) table_.rows_[r].STET = stet_[r];
  stet_ = std::vector<uint32_t>();
  table_.sort_orders();
  table_.renumber();
  table_.current_ = RowOrder::kLayerConstancy;
  return std::move(table_);
}

RawTable build_raw_table(const std::vector<ReleveValues>& releves, const RawTableHooks& hooks) {
  RawTableBuilder b(hooks);
  std::vector<long> cols;
  cols.reserve(releves.size());
  for (const ReleveValues& r : releves) cols.push_back(b.add_releve(r.code, r.excluded));
  for (size_t i = 0; i < releves.size(); ++i) {
    if (cols[i] < 0) continue;
    for (const LineValues& l : releves[i].lines)
      b.add_line(static_cast<size_t>(cols[i]), l.name, l.str, l.deck, l.soz, l.vit);
  }
  return b.finish();
}

}  // namespace orvex::exports
