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

// Compares two upper-cased names as fields of the same width compare: the
// shorter one is padded with blanks.
int compare_padded(std::string_view a, std::string_view b) {
  const size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char ca = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
    const unsigned char cb = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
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
  std::vector<std::string> upper_names(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) upper_names[i] = cp437::upper(rows_[i].ARTNAME);
  order1_.resize(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) order1_[i] = static_cast<uint32_t>(i);
  order2_ = order1_;
  std::stable_sort(order1_.begin(), order1_.end(), [&](uint32_t a, uint32_t b) {
    const int c = compare_padded(upper_names[a], upper_names[b]);
    if (c != 0) return c < 0;
    return static_cast<unsigned char>(rows_[a].STR) < static_cast<unsigned char>(rows_[b].STR);
  });
  std::stable_sort(order2_.begin(), order2_.end(), [&](uint32_t a, uint32_t b) {
    if (rows_[a].STR != rows_[b].STR)
      return static_cast<unsigned char>(rows_[a].STR) < static_cast<unsigned char>(rows_[b].STR);
    if (rows_[a].STET != rows_[b].STET) return rows_[a].STET > rows_[b].STET;
    return compare_padded(upper_names[a], upper_names[b]) < 0;
  });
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

// 64-bit FNV-1a with a final mix.
uint64_t key_hash(std::string_view key) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : key) {
    h ^= c;
    h *= 1099511628211ull;
  }
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ull;
  h ^= h >> 32;
  return h;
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

uint32_t RawTableBuilder::find_or_add(std::string_view key, uint64_t hash, bool& added) {
  added = false;
  if (slots_.empty() || row_keys_.size() * 2 >= slots_.size()) {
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
    Slot& slot = slots_[i];
    if (slot.row == UINT32_MAX) break;
    if (slot.hash == hash && row_keys_[slot.row] == key) return slot.row;
  }
  const uint32_t r = static_cast<uint32_t>(row_keys_.size());
  slots_[i] = {hash, r};
  row_keys_.emplace_back(key);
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
  const uint32_t r = find_or_add(key_, key_hash(key_), created);
  if (!created) {
    ++table_.rows_[r].STET;
  } else {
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
  table_.sort_orders();
  table_.renumber();
  table_.current_ = RowOrder::kLayerConstancy;
  slots_ = std::vector<Slot>();
  row_keys_ = std::vector<std::string>();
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
