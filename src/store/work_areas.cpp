/*
 * Area holds one open table with its attached index files, its record pointer and the EOF, BOF and
 * found flags; WorkAreas owns the numbered areas, the selected one and the switches every area
 * reads. Movements pick the controlling ordering, or record order when there is none, then call
 * settle or settle_recno, which load the first visible record through load_visible. Every change
 * goes through write_current or append: the table is written first, then each index is told the
 * old and the new key. pos_ caches the current record's place in the ordering so a skip needs no
 * search, and each index change or load drops it.
 */
#include "store/work_areas.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/file_ops.h"
#include "store/index_file.h"
#include "store/key_expr.h"
#include "store/ordering.h"

namespace orvex::store {

// ---------------------------------------------------------------- Area

Area::Area(WorkAreas& owner, int number) : owner_(owner), number_(number) {}
Area::~Area() = default;

// Every public command calls this first as its guard, so an empty area fails with the command's
// own name in the error.
DbfTable& Area::table(const char* operation) const {
  if (!table_) throw DatabaseRequired(operation);
  return *table_;
}

// An empty area reports zero records instead of throwing.
uint32_t Area::record_count() const { return table_ ? table_->record_count() : 0; }

// The indexes and order are cleared before go_top, so the new table starts in record order at its
// first visible record.
void Area::open_table(std::unique_ptr<DbfTable> table) {
  table_ = std::move(table);
  pos_ok_ = false;
  indexes_.clear();
  order_ = 0;
  found_ = false;
  go_top();
}

// order_ is 1-based: order 2 reads indexes_[1], and 0 or any number past the attached count means
// record-number order.
const Ordering* Area::ordering() const {
  if (order_ < 1 || order_ > static_cast<int>(indexes_.size())) return nullptr;
  return &indexes_[static_cast<std::size_t>(order_ - 1)]->ordering();
}

const KeyExpr* Area::control_key() const {
  if (order_ < 1 || order_ > static_cast<int>(indexes_.size())) return nullptr;
  return &indexes_[static_cast<std::size_t>(order_ - 1)]->key();
}

// A hidden deleted record leaves the pointer and buffer untouched; pos_ok_ is left to the caller,
// which knows the ordering position.
bool Area::load_visible(uint32_t recno) {
  const char* rec = table_->record(recno);
  if (rec[0] == '*' && owner_.deleted_hidden()) return false;
  record_.assign(rec, static_cast<std::size_t>(table_->record_length()));
  recno_ = recno;
  eof_ = false;
  return true;
}

// Unlike load_visible this reaches deleted records, and it drops pos_ok_ because the record's
// place in the ordering is not known here.
void Area::load(uint32_t recno) {
  const char* rec = table_->record(recno);
  record_.assign(rec, static_cast<std::size_t>(table_->record_length()));
  recno_ = recno;
  eof_ = false;
  pos_ok_ = false;
}

// With 10 records EOF puts recno_ at 11, and the blank record makes every field read blank.
void Area::set_eof() {
  recno_ = table_->record_count() + 1;
  eof_ = true;
  pos_ok_ = false;
  record_ = table_->blank_record();
}

// Walks entries from p until one is visible and keeps that position, so the next step continues
// from it without a search.
bool Area::settle(Ordering::Position p, bool forward) {
  const Ordering* ord = ordering();
  for (; !p.is_end(); p = forward ? ord->next(p) : ord->prev(p)) {
    if (load_visible(ord->recno(p))) {
      pos_ = p;
      pos_ok_ = true;
      return true;
    }
  }
  return false;
}

// recno_ is unsigned, so stepping back from 1 gives 0, which fails the r >= 1 test; starting at
// count + 1 fails at once.
bool Area::settle_recno(uint32_t r, bool forward) {
  pos_ok_ = false;
  const uint32_t count = table_->record_count();
  if (forward) {
    for (; r >= 1 && r <= count; ++r)
      if (load_visible(r)) return true;
  } else {
    for (; r >= 1 && r <= count; --r)
      if (load_visible(r)) return true;
  }
  return false;
}

void Area::go_top() {
  // Called only for the check that a table is open.
  table("GO TOP");
  bof_ = false;
  const Ordering* ord = ordering();
  bool any = ord ? settle(ord->first(), true) : settle_recno(1, true);
  if (!any) {
    set_eof();
    bof_ = true;  // nothing visible: both ends at once
  }
}

void Area::go_bottom() {
  DbfTable& t = table("GO BOTTOM");
  bof_ = false;
  const Ordering* ord = ordering();
  bool any = ord ? settle(ord->last(), false) : settle_recno(t.record_count(), false);
  if (!any) {
    set_eof();
    bof_ = true;
  }
}

void Area::go_to(uint32_t recno) {
  DbfTable& t = table("GOTO");
  bof_ = false;
  // An out-of-range number goes to EOF; in range, deleted records are reached even when hidden.
  if (recno < 1 || recno > t.record_count()) return set_eof();
  load(recno);
}

std::string Area::current_key() const {
  const KeyExpr* k = control_key();
  if (!k) return {};
  return k->evaluate(record_.data());
}

bool Area::step(bool forward) {
  if (const Ordering* ord = ordering()) {
    Ordering::Position p;
    // Skipping back from EOF starts at the last entry, so SKIP -1 lands on the last visible
    // record.
    if (eof_) {
      if (forward) return false;
      p = ord->last();
    } else if (pos_ok_) {
      // The place found by the last movement; valid as long as this area
      // changed none of its indexes since.
      p = forward ? ord->next(pos_) : ord->prev(pos_);
    } else {
      // Without a cached place, the entry is found by key and record number together, since
      // several records can share a key.
      std::string k = current_key();
      p = ord->find(k.data(), recno_);
      if (p.is_end()) {
        // The current record is not where its key says (changed by another
        // workstation); continue from the place its key belongs.
        p = ord->lower_bound(k);
        // lower_bound gives the first entry not below the key; going backward, the entry before it
        // is the last one below, or the last entry when none is above.
        if (!forward) p = p.is_end() ? ord->last() : ord->prev(p);
      } else {
        p = forward ? ord->next(p) : ord->prev(p);
      }
    }
    return settle(p, forward);
  }
  // In record order, backward from EOF starts at the last record number.
  if (eof_) return forward ? false : settle_recno(table_->record_count(), false);
  if (!forward && recno_ <= 1) return false;
  return settle_recno(forward ? recno_ + 1 : recno_ - 1, forward);
}

// Each unit is a separate visible step; SKIP 3 with two visible records ahead makes two steps,
// then the third fails and sets EOF.
void Area::skip(long n) {
  table("SKIP");
  bof_ = false;
  if (n == 0) {
    // SKIP 0 rereads the current record from the table to pick up outside changes and keeps the
    // cached place, because the record did not move.
    if (!eof_) {
      bool ok = pos_ok_;
      load(recno_);
      pos_ok_ = ok;
    }
    return;
  }
  const bool forward = n > 0;
  for (long i = 0, steps = forward ? n : -n; i < steps; ++i) {
    if (step(forward)) continue;
    if (forward) {
      set_eof();
    } else {
      // Ran off the top: rest on the first visible record with BOF set.
      go_top();
      bof_ = true;
    }
    return;
  }
}

bool Area::seek(std::string_view key) {
  table("SEEK");
  const Ordering* ord = ordering();
  if (!ord) throw DbError("index required", "SEEK");
  bof_ = false;
  // A key longer than the ordering's keys is cut, e.g. 12 characters to a key length of 10, so
  // matches() compares only what the keys hold.
  if (key.size() > static_cast<std::size_t>(ord->key_length()))
    key = key.substr(0, static_cast<std::size_t>(ord->key_length()));
  // With soft seek a miss rests on the next greater visible record and found_ stays false; without
  // it, or when nothing follows, the pointer goes to EOF.
  bool any = settle(ord->lower_bound(key), true);
  found_ = any && ord->matches(pos_, key);
  if (!any || (!found_ && !owner_.soft_seek())) set_eof();
  return found_;
}

bool Area::seek_number(double value) {
  const KeyExpr* k = control_key();
  if (!k) throw DbError("index required", "SEEK");
  // The number becomes the ordering's stored key form through its key expression before the
  // ordinary seek.
  return seek(k->number_key(value));
}

bool Area::scan_rest(const Predicate& pred) {
  table("LOCATE");
  found_ = false;
  while (!eof_) {
    // The current record is tested first, so a record that already matches is found without
    // moving.
    if (pred(*this)) return found_ = true;
    if (!step(true)) {
      set_eof();
      break;
    }
  }
  return false;
}

bool Area::scan(const Predicate& pred) {
  go_top();
  return scan_rest(pred);
}

bool Area::scan_continue(const Predicate& pred) {
  table("CONTINUE");
  // Stepping past the current record first keeps CONTINUE from finding the same match again.
  if (!eof_ && !step(true)) set_eof();
  return scan_rest(pred);
}

void Area::for_each_visible(const std::function<bool(const char*)>& f) const {
  DbfTable& t = table("COPY");
  const bool hide = owner_.deleted_hidden();
  if (const Ordering* ord = ordering()) {
    for (Ordering::Position p = ord->first(); !p.is_end(); p = ord->next(p)) {
      const char* rec = t.record(ord->recno(p));
      if (hide && rec[0] == '*') continue;
      if (!f(rec)) return;
    }
    return;
  }
  // A hidden deleted record makes the callback go on without calling f.
  t.scan(1, [&](uint32_t, const char* rec) { return (hide && rec[0] == '*') || f(rec); });
}

// ---------------------------------------------------------------- fields

int Area::field_index(std::string_view name) const {
  // find returns a negative number for an unknown name.
  int i = layout().find(name);
  if (i < 0) throw UnknownField("FIELD", std::string(name));
  return i;
}

std::string Area::get(int index) const {
  const Field& f = field(index);
  return record_.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width));
}

std::string Area::get(std::string_view name) const { return get(field_index(name)); }

double Area::get_number(int index) const {
  const Field& f = field(index);
  return parse_number(std::string_view(record_).substr(static_cast<std::size_t>(f.offset),
                                                       static_cast<std::size_t>(f.width)));
}

double Area::get_number(std::string_view name) const { return get_number(field_index(name)); }

void Area::require_write(const char* operation) const {
  DbfTable& t = table(operation);
  // At EOF there is no record to lock, so no lock is checked.
  if (!eof_ && !t.may_write(recno_)) throw LockRequired(operation, t.path());
}

void Area::write_current(const std::string& new_record, const char* operation) {
  require_write(operation);
  if (eof_) return;  // the phantom record past the end takes no changes
  // Old keys first: the index entries are found by the key the record had.
  std::vector<std::string> old_keys;
  old_keys.reserve(indexes_.size());
  for (auto& ix : indexes_) old_keys.push_back(ix->key().evaluate(record_.data()));
  table_->write_record(recno_, new_record.data());
  record_ = new_record;
  // The record may now sit at another place in the ordering.
  pos_ok_ = false;
  for (std::size_t i = 0; i < indexes_.size(); ++i)
    indexes_[i]->key_changed(recno_, old_keys[i], indexes_[i]->key().evaluate(record_.data()));
  (void)operation;
}

void Area::replace(int index, std::string_view text) {
  const Field& f = field(index);
  if (f.type == 'N' || f.type == 'F') {
    // Text into a numeric field keeps the stored form right-aligned.
    return replace(index, parse_number(text));
  }
  std::string rec = record_;
  std::size_t w = static_cast<std::size_t>(f.width);
  // Width 5 with text "AB" stores "AB" and three blanks; "ABCDEFG" stores "ABCDE".
  std::size_t n = std::min(w, text.size());
  std::memcpy(rec.data() + f.offset, text.data(), n);
  std::memset(rec.data() + f.offset + n, ' ', w - n);
  write_current(rec, "REPLACE");
}

void Area::replace(std::string_view name, std::string_view text) {
  replace(field_index(name), text);
}

void Area::replace(int index, double value) {
  const Field& f = field(index);
  // A non-numeric field gets the number formatted with no decimals and its leading blanks removed,
  // e.g. 42 at width 6 becomes "42" padded to "42    "; a number that does not fit leaves an empty
  // text, so the field turns blank.
  if (f.type != 'N' && f.type != 'F') {
    auto s = format_number(value, f.width, 0);
    std::string t = s ? *s : std::string();
    std::size_t b = t.find_first_not_of(' ');
    return replace(index, b == std::string::npos ? std::string_view() : std::string_view(t).substr(b));
  }
  auto s = format_number(value, f.width, f.decimals);
  // The throw comes before record_ is copied or written, so nothing changes.
  if (!s) throw FieldNumericOverflow("REPLACE", f.name);
  std::string rec = record_;
  std::memcpy(rec.data() + f.offset, s->data(), s->size());
  write_current(rec, "REPLACE");
}

void Area::replace(std::string_view name, double value) { replace(field_index(name), value); }

void Area::replace_record(const std::string& new_record) {
  // Only a whole record of the current length is accepted; the length check in append does the
  // same.
  if (new_record.size() != record_.size()) throw DbError("record length", "REPLACE");
  write_current(new_record, "REPLACE");
}

void Area::delete_record() {
  if (eof_) return;
  std::string rec = record_;
  rec[0] = '*';
  write_current(rec, "DELETE");
}

void Area::recall() {
  if (eof_) return;
  std::string rec = record_;
  rec[0] = ' ';
  write_current(rec, "RECALL");
}

void Area::append_blank() {
  append(table("APPEND").blank_record());
}

void Area::append(const std::string& rec) {
  DbfTable& t = table("APPEND");
  if (rec.size() != static_cast<std::size_t>(t.record_length()))
    throw DbError("record length", "APPEND");
  uint32_t recno = t.append_record(rec.data());
  // The record is in the table before any index hears of it; a failure
  // in between leaves an index that misses a record, which a rebuild repairs.
  if (t.shared()) t.lock_record(recno);
  for (auto& ix : indexes_) ix->key_added(recno, ix->key().evaluate(rec.data()));
  record_ = rec;
  recno_ = recno;
  // The pointer moves to the new record with both flags cleared, whatever the ordering.
  eof_ = bof_ = false;
  pos_ok_ = false;
}

void Area::pack() {
  DbfTable& t = table("PACK");
  // Pack renumbers records, so each index is rebuilt from the table and the pointer goes to the
  // top.
  if (t.shared()) throw ExclusiveRequired("PACK", t.path());
  t.pack();
  for (auto& ix : indexes_) ix->rebuild(record_source());
  go_top();
}

void Area::zap() {
  DbfTable& t = table("ZAP");
  if (t.shared()) throw ExclusiveRequired("ZAP", t.path());
  t.zap();
  for (auto& ix : indexes_) ix->rebuild(record_source());
  go_top();
}

// ---------------------------------------------------------------- indexes

RecordSource Area::record_source() const {
  // The reader holds the raw table pointer, so a source is valid only while this table stays open.
  DbfTable* t = table_.get();
  RecordSource src;
  src.count = t->record_count();
  src.read = [t](uint32_t recno) { return t->record(recno); };
  return src;
}

void Area::create_index(const std::string& key_text, const std::string& host_path) {
  DbfTable& t = table("INDEX ON");
  // Closing the indexes first makes the new one the only attached index.
  close_indexes();
  indexes_.push_back(IndexFile::create(host_path, key_text, t.layout(), record_source()));
  order_ = 1;
  go_top();
}

void Area::open_indexes(const std::vector<std::string>& host_paths) {
  DbfTable& t = table("SET INDEX");
  const bool had = !indexes_.empty();
  for (const std::string& p : host_paths)
    indexes_.push_back(IndexFile::open(p, t.layout(), t.record_count()));
  // Adding to indexes already attached keeps the current order and pointer.
  if (!had && !indexes_.empty()) {
    order_ = 1;
    go_top();
  }
}

void Area::close_indexes() {
  pos_ok_ = false;
  // The indexes are moved out before closing, so the area has none even if a close throws.
  std::vector<std::unique_ptr<IndexFile>> ix = std::move(indexes_);
  indexes_.clear();
  order_ = 0;
  for (auto& i : ix) i->close();
}

std::string Area::index_path(int n) const {
  if (n < 1 || n > static_cast<int>(indexes_.size())) return {};
  return indexes_[static_cast<std::size_t>(n - 1)]->path();
}

std::string Area::order_key_text() const {
  const KeyExpr* k = control_key();
  return k ? k->text() : std::string();
}

void Area::set_order(int n) {
  table("SET ORDER");
  // The pointer stays put, but its cached place belonged to the old ordering.
  pos_ok_ = false;
  // A number out of range falls back to 0, record-number order.
  if (n < 0 || n > static_cast<int>(indexes_.size())) n = 0;
  order_ = n;
}

void Area::reindex() {
  DbfTable& t = table("REINDEX");
  const DbfTable::Hold before = t.held();
  // In shared use the holder byte is taken alone for the rebuild and the previous hold is restored
  // on success and on failure.
  if (t.shared() && !t.hold(DbfTable::Hold::kAlone)) throw ExclusiveRequired("REINDEX", t.path());
  pos_ok_ = false;
  try {
    for (auto& ix : indexes_) ix->rebuild(record_source());
  } catch (...) {
    if (t.shared()) t.hold(before);
    throw;
  }
  if (t.shared()) t.hold(before);
  go_top();
}

void Area::verify_indexes() const {
  const RecordSource records = record_source();
  for (const auto& ix : indexes_) ix->check_against(records);
}

// ---------------------------------------------------------------- locks

bool Area::lock_file() { return table("FLOCK").lock_file(); }

bool Area::lock_record() {
  DbfTable& t = table("RLOCK");
  if (eof_) return false;
  return t.lock_record(recno_);
}

void Area::unlock() {
  if (table_) table_->unlock_all();
}

void Area::commit() {
  if (!table_) return;
  // The indexes are flushed before the table.
  for (auto& ix : indexes_) ix->flush();
  table_->commit();
}

void Area::close() {
  if (!table_) return;
  pos_ok_ = false;
  std::unique_ptr<DbfTable> t = std::move(table_);
  std::vector<std::unique_ptr<IndexFile>> ix = std::move(indexes_);
  indexes_.clear();
  order_ = 0;
  recno_ = 0;
  eof_ = bof_ = true;
  found_ = false;
  record_.clear();
  // Errors of the final writes still reach the caller; the area is empty
  // either way.
  for (auto& i : ix) i->close();
  t->flush();
}

// ---------------------------------------------------------------- WorkAreas

WorkAreas::WorkAreas() {
  // Areas are numbered from 1, so area n sits at areas_[n - 1].
  for (int i = 1; i <= kAreas; ++i) areas_.push_back(std::make_unique<Area>(*this, i));
}

WorkAreas::~WorkAreas() {
  try {
    // A destructor must not throw, so errors of the final writes are dropped here.
    close_all();
  } catch (...) {
  }
}

void WorkAreas::select(int n) {
  if (n < 1 || n > kAreas) throw DbError("work area out of range", "SELECT");
  selected_ = n;
}

Area& WorkAreas::area(int n) {
  if (n < 1 || n > kAreas) throw DbError("work area out of range", "SELECT");
  return *areas_[static_cast<std::size_t>(n - 1)];
}

Area& WorkAreas::area(char letter) {
  // Letters map case-insensitively to numbers: 'c' becomes 'C' and selects area 3.
  char up = cp437::upper(letter);
  if (up < 'A' || up >= 'A' + kAreas) throw DbError("work area out of range", "SELECT");
  return area(up - 'A' + 1);
}

// The result is 1-based, so 0 can mean that no area is free.
int WorkAreas::free_area() const {
  for (int i = 0; i < kAreas; ++i)
    if (!areas_[static_cast<std::size_t>(i)]->used()) return i + 1;
  return 0;
}

std::string WorkAreas::with_default_extension(const std::string& dos_name) {
  // Only the last step is checked: "DATA.D\SET" has no dot after the backslash and becomes
  // "DATA.D\SET.DBF", while "SET.O5D" stays as it is.
  std::size_t last = dos_name.find_last_of("\\/:");
  std::size_t start = last == std::string::npos ? 0 : last + 1;
  if (dos_name.find('.', start) != std::string::npos) return dos_name;
  return dos_name + ".DBF";
}

bool WorkAreas::use(const std::string& dos_name) {
  Area& a = current();
  // The area is closed before the open, so a refused or failed open leaves it empty.
  a.close();
  network_error_ = false;
  const std::string name = with_default_extension(dos_name);
  std::string host = platform::resolve_path(name);
  try {
    a.open_table(DbfTable::open(
        host, shared_open_ ? DbfTable::Access::kShared : DbfTable::Access::kExclusive, "USE"));
  } catch (const TableBusy&) {
    network_error_ = true;
    return false;
  } catch (const OpenError& e) {
    // The error screen names the file as the program gave it.
    throw OpenError(e.operation(), name, e.dos_code());
  }
  return true;
}

int WorkAreas::dbuse(const std::string& dos_name) {
  // A missing file is answered before anything is closed: the selected
  // area keeps what it holds.
  if (!platform::file_exists(with_default_extension(dos_name))) return -1;
  try {
    return use(dos_name) ? 1 : -2;
  } catch (const OpenError& e) {
    // Codes 2 and 3 can still come after the existence check; use has already closed the area by
    // then, and the missing file is reported as -1.
    if (e.dos_code() == 2 || e.dos_code() == 3) {
      current().close();
      return -1;
    }
    throw;
  }
}

void WorkAreas::create(const std::string& dos_name, const std::vector<FieldSpec>& fields) {
  create(dos_name, make_layout(fields));
}

void WorkAreas::create(const std::string& dos_name, const RecordLayout& layout) {
  Area& a = current();
  a.close();
  const std::string name = with_default_extension(dos_name);
  std::string host = platform::resolve_for_create(name);
  try {
    a.open_table(DbfTable::create(host, layout, "CREATE"));
  } catch (const TableBusy&) {
    throw;
  } catch (const OpenError& e) {
    throw OpenError(e.operation(), name, e.dos_code());
  }
}

void WorkAreas::create_index(const std::string& key_text, const std::string& dos_name) {
  current().create_index(key_text, platform::resolve_for_create(dos_name));
}

void WorkAreas::open_indexes(const std::vector<std::string>& dos_names) {
  std::vector<std::string> hosts;
  for (const auto& n : dos_names) hosts.push_back(platform::resolve_path(n));
  current().open_indexes(hosts);
}

// "b -> ARTNAME" gives area 2 and "ARTNAME": blanks around the alias and before the name are
// dropped, and any alias other than one letter is an unknown field.
std::pair<Area*, std::string_view> WorkAreas::split_ref(std::string_view ref) {
  std::size_t arrow = ref.find("->");
  if (arrow == std::string_view::npos) return {&current(), ref};
  std::string_view alias = ref.substr(0, arrow);
  while (!alias.empty() && alias.back() == ' ') alias.remove_suffix(1);
  while (!alias.empty() && alias.front() == ' ') alias.remove_prefix(1);
  std::string_view name = ref.substr(arrow + 2);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  if (alias.size() != 1) throw UnknownField("FIELD", std::string(ref));
  return {&area(alias[0]), name};
}

std::string WorkAreas::get(std::string_view ref) {
  auto [a, name] = split_ref(ref);
  return a->get(name);
}

double WorkAreas::get_number(std::string_view ref) {
  auto [a, name] = split_ref(ref);
  return a->get_number(name);
}

void WorkAreas::replace(std::string_view ref, std::string_view text) {
  auto [a, name] = split_ref(ref);
  a->replace(name, text);
}

void WorkAreas::replace(std::string_view ref, double value) {
  auto [a, name] = split_ref(ref);
  a->replace(name, value);
}

void WorkAreas::commit_all() {
  // Empty areas return at once in commit and close, so every area can be visited.
  for (auto& a : areas_) a->commit();
}

void WorkAreas::close_all() {
  for (auto& a : areas_) a->close();
}

}  // namespace orvex::store
