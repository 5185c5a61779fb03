#include "store/dbf_table.h"
#include "store/table_stamp.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>
#include <unordered_map>

#include <sys/stat.h>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "store/transaction.h"

namespace orvex::store {

namespace {

constexpr int kDosInvalidData = 13;
constexpr char kEndByte = 26;

uint32_t get32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}
uint16_t get16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return uint16_t(u[0] | u[1] << 8);
}
void put32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(v >> (8 * i));
}
void put16(char* p, uint16_t v) {
  p[0] = static_cast<char>(v);
  p[1] = static_cast<char>(v >> 8);
}

void stamp_date(char* header) {
  const std::tm tm = platform::local_now();
  header[1] = static_cast<char>(tm.tm_year % 256);  // years since 1900
  header[2] = static_cast<char>(tm.tm_mon + 1);
  header[3] = static_cast<char>(tm.tm_mday);
}

bool valid_name_char(char c, bool first) {
  if (c >= 'A' && c <= 'Z') return true;
  if (first) return false;
  return (c >= '0' && c <= '9') || c == '_';
}

// The DOS code of a failed open: a missing directory on the way is "path not
// found" (3), which the host reports as a missing file too.
int open_dos_code(const std::string& path, const platform::FileError& e) {
  if (e.err() == ENOENT) {
    std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
      struct stat st {};
      if (::stat(path.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return platform::kDosPathNotFound;
    }
  }
  return e.dos_code();
}

}  // namespace

RecordLayout make_layout(const std::vector<FieldSpec>& specs) {
  RecordLayout layout;
  if (specs.empty()) throw DbError("invalid field definition", "CREATE", "no fields");
  if (specs.size() > 1024) throw DbError("invalid field definition", "CREATE", "too many fields");
  int offset = 1;
  for (const FieldSpec& s : specs) {
    Field f;
    f.name = cp437::upper(s.name);
    f.type = cp437::upper(s.type);
    f.width = s.width;
    f.decimals = s.decimals;
    bool ok = !f.name.empty() && f.name.size() <= 10;
    for (size_t i = 0; ok && i < f.name.size(); ++i) ok = valid_name_char(f.name[i], i == 0);
    switch (f.type) {
      case 'C': ok = ok && f.width >= 1 && f.width <= 65535; f.decimals = 0; break;
      case 'N':
      case 'F':
        ok = ok && f.width >= 1 && f.width <= 19 && f.decimals >= 0 &&
             (f.decimals == 0 || f.decimals <= f.width - 2);
        break;
      case 'D': f.width = 8; f.decimals = 0; break;
      case 'L': f.width = 1; f.decimals = 0; break;
      case 'M': f.width = 10; f.decimals = 0; break;
      default: ok = false;
    }
    if (!ok) throw DbError("invalid field definition", "CREATE", s.name);
    if (layout.find(f.name) >= 0) throw DbError("invalid field definition", "CREATE", s.name);
    f.offset = offset;
    offset += f.width;
    if (offset > 65535) throw DbError("invalid field definition", "CREATE", "record too long");
    layout.fields.push_back(f);
  }
  layout.record_length = offset;
  return layout;
}

namespace {

// The stamps of the tables written to or asked about, kept beside them so
// that the table's own layout stays as it is.  Never destroyed: tables may
// close during the program's exit.
std::unordered_map<const DbfTable*, TableStamp>& stamps() {
  static auto* map = new std::unordered_map<const DbfTable*, TableStamp>;
  return *map;
}

TableStamp& stamp_entry(const DbfTable* t) {
  static uint64_t serials = 0;
  TableStamp& s = stamps()[t];
  if (s.serial == 0) s.serial = ++serials;
  return s;
}

void count_write(const DbfTable* t) { ++stamp_entry(t).changes; }

}  // namespace

TableStamp table_stamp(const DbfTable& table) { return stamp_entry(&table); }

DbfTable::~DbfTable() {
  if (file_) {
    try {
      flush();
    } catch (...) {
      // Closing during unwinding: the failure was or will be reported by
      // the operation that caused it.
    }
    try {
      unlock_all();
    } catch (...) {
    }
  }
  stamps().erase(this);
}

void DbfTable::read_bytes(uint64_t offset, char* out, std::size_t n) {
  std::size_t got;
  try {
    got = file_->read_at(offset, out, n);
  } catch (const platform::FileError&) {
    rethrow_io_error("READ");
  }
  if (got < n) {
    // The file was cut short under us (another program truncated it).
    throw OpenError("READ", path_, kDosInvalidData);
  }
}

void DbfTable::write_bytes(uint64_t offset, const char* data, std::size_t n,
                           const char* operation) {
  if (read_only_) throw WriteError(operation, path_ + ": read-only file", 5);
  unsynced_ = true;  // even a failed write may have left bytes behind
  count_write(this);
  try {
    file_->write_at(offset, data, n);
  } catch (const platform::FileError&) {
    drop_cache();
    rethrow_io_error(operation);
  }
  cache_store(offset, data, n);
}

void DbfTable::cache_store(uint64_t offset, const char* data, std::size_t n) {
  if (blocks_.empty()) return;
  uint64_t end = offset + n;
  for (uint64_t b = offset / kBlockSize; b * kBlockSize < end; ++b) {
    Block& blk = blocks_[b % kBlocks];
    if (blk.index != b) continue;
    uint64_t bstart = b * kBlockSize;
    uint64_t from = std::max(offset, bstart);
    uint64_t to = std::min(end, bstart + kBlockSize);
    if (from - bstart > blk.valid) {  // would leave a hole of unread bytes
      blk.index = UINT64_MAX;
      continue;
    }
    std::memcpy(blk.data + (from - bstart), data + (from - offset), to - from);
    blk.valid = std::max<std::size_t>(blk.valid, to - bstart);
  }
}

void DbfTable::drop_cache() {
  for (Block& b : blocks_) b.index = UINT64_MAX;
}

std::unique_ptr<DbfTable> DbfTable::open(const std::string& host_path, Access access,
                                         const std::string& operation) {
  // A transaction cut off last time is undone before anyone reads.
  recover_journal_for(host_path);
  std::unique_ptr<DbfTable> t(new DbfTable);
  t->path_ = host_path;
  t->access_ = access;
  try {
    t->file_ = platform::file_seam().open(host_path, platform::OpenMode::kReadWrite);
  } catch (const platform::FileError& e) {
    if (e.err() != EACCES && e.err() != EROFS) {
      int code = open_dos_code(host_path, e);
      platform::set_last_dos_error(code);
      throw OpenError(operation, host_path, code);
    }
    try {
      t->file_ = platform::file_seam().open(host_path, platform::OpenMode::kRead);
      t->read_only_ = true;
    } catch (const platform::FileError& e2) {
      platform::set_last_dos_error(e2.dos_code());
      throw OpenError(operation, host_path, e2.dos_code());
    }
  }
  bool got;
  try {
    got = t->file_->try_lock(kUseByte, 1,
                             access == Access::kExclusive ? platform::LockKind::kWrite
                                                          : platform::LockKind::kRead);
  } catch (const platform::FileError& e) {
    platform::set_last_dos_error(e.dos_code());
    throw OpenError(operation, host_path, e.dos_code());
  }
  if (!got) {
    platform::set_last_dos_error(platform::kDosAccessDenied);
    throw TableBusy(operation, host_path);
  }
  t->read_header(operation);
  if (access == Access::kExclusive) {
    t->enable_cache();
  }
  t->record_buf_.resize(t->layout_.record_length);
  return t;
}

void DbfTable::read_header(const std::string& operation) {
  auto damaged = [&](const char*) {
    platform::set_last_dos_error(kDosInvalidData);
    return OpenError(operation, path_, kDosInvalidData);
  };
  // The header before the size: another workstation appends the record
  // before it counts it in the header, so a size taken afterwards holds
  // every record the count names (taken first, an append in between would
  // make the table look cut short).
  char head[32];
  std::size_t got = 0;
  uint64_t size;
  try {
    got = file_->read_at(0, head, 32);
    size = file_->size();
  } catch (const platform::FileError& e) {
    throw OpenError(operation, path_, e.dos_code());
  }
  if (got != 32 || size < 32 + 1) throw damaged("short header");
  count_ = get32(head + 4);
  header_length_ = get16(head + 8);
  int record_length = get16(head + 10);
  if (header_length_ < 32 + 32 + 1 || static_cast<uint64_t>(header_length_) > size ||
      record_length < 2)
    throw damaged("header lengths");
  header_raw_.assign(static_cast<std::size_t>(header_length_), '\0');
  if (file_->read_at(0, header_raw_.data(), header_raw_.size()) != header_raw_.size())
    throw damaged("short header");
  layout_ = RecordLayout{};
  int offset = 1;
  bool terminated = false;
  for (int pos = 32; pos + 1 <= header_length_; pos += 32) {
    if (header_raw_[static_cast<std::size_t>(pos)] == '\r') {
      terminated = true;
      break;
    }
    // A descriptor that does not fit: the header length is too small for
    // the fields, and the records would be read from the wrong place.
    if (pos + 32 > header_length_) throw damaged("header shorter than its fields");
    const char* d = header_raw_.data() + pos;
    Field f;
    std::size_t n = 0;
    while (n < 11 && d[n] != '\0') ++n;
    f.name.assign(d, n);
    while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
    if (f.name.empty()) throw damaged("field name");
    f.type = cp437::upper(d[11]);
    int len = static_cast<unsigned char>(d[16]);
    int dec = static_cast<unsigned char>(d[17]);
    if (f.type == 'C') {
      f.width = len + 256 * dec;
      f.decimals = 0;
    } else {
      f.width = len;
      f.decimals = dec;
    }
    if (f.width < 1) throw damaged("field width");
    f.offset = offset;
    offset += f.width;
    layout_.fields.push_back(std::move(f));
  }
  // Some writers leave out the terminator when the header is exactly full;
  // a terminator right behind such a header is one the header length left
  // out, and the records start a byte later than it says.
  if (!terminated && static_cast<uint64_t>(header_length_) < size) {
    char next = 0;
    if (file_->read_at(static_cast<uint64_t>(header_length_), &next, 1) == 1 && next == '\r')
      throw damaged("header shorter than its fields");
  }
  if (layout_.fields.empty()) throw damaged("no fields");
  // The record is the deletion flag and the fields, nothing more or less: a
  // header that says otherwise does not describe the bytes behind it, and
  // writing by it would overwrite the wrong fields.
  if (offset != record_length) throw damaged("record length");
  layout_.record_length = record_length;
  uint64_t need = static_cast<uint64_t>(header_length_) +
                  static_cast<uint64_t>(count_) * static_cast<uint64_t>(record_length);
  if (need > size) throw damaged("truncated");
}

void DbfTable::write_header() {
  char* h = header_raw_.data();
  stamp_date(h);
  put32(h + 4, count_);
  unsynced_ = true;
  count_write(this);
  try {
    // Only the first 8 bytes change; the descriptors stay as they are.
    file_->write_at(0, h, 8);
  } catch (const platform::FileError&) {
    rethrow_io_error("COMMIT");
  }
  cache_store(0, h, 8);
}

void DbfTable::write_fresh(const std::string& operation) {
  const int n = static_cast<int>(layout_.fields.size());
  header_length_ = 32 + 32 * n + 1;
  header_raw_.assign(static_cast<std::size_t>(header_length_), '\0');
  char* h = header_raw_.data();
  h[0] = 0x03;
  stamp_date(h);
  put32(h + 4, 0);
  put16(h + 8, static_cast<uint16_t>(header_length_));
  put16(h + 10, static_cast<uint16_t>(layout_.record_length));
  h[29] = 0x01;  // language driver: code page 437
  for (int i = 0; i < n; ++i) {
    const Field& f = layout_.fields[static_cast<std::size_t>(i)];
    char* d = h + 32 + 32 * i;
    std::memcpy(d, f.name.data(), std::min<std::size_t>(f.name.size(), 10));
    d[11] = f.type;
    if (f.type == 'C') {
      d[16] = static_cast<char>(f.width % 256);
      d[17] = static_cast<char>(f.width / 256);
    } else {
      d[16] = static_cast<char>(f.width);
      d[17] = static_cast<char>(f.decimals);
    }
  }
  h[header_length_ - 1] = '\r';
  count_ = 0;
  std::string all = header_raw_;
  all.push_back(kEndByte);
  unsynced_ = true;
  count_write(this);
  try {
    file_->truncate(0);
    file_->write_at(0, all.data(), all.size());
  } catch (const platform::FileError&) {
    rethrow_io_error(operation);
  }
}

std::unique_ptr<DbfTable> DbfTable::create(const std::string& host_path,
                                           const std::vector<FieldSpec>& fields,
                                           const std::string& operation) {
  return create(host_path, make_layout(fields), operation);
}

std::unique_ptr<DbfTable> DbfTable::create(const std::string& host_path,
                                           const RecordLayout& layout,
                                           const std::string& operation) {
  std::unique_ptr<DbfTable> t(new DbfTable);
  t->path_ = host_path;
  t->access_ = Access::kExclusive;
  try {
    t->file_ = platform::file_seam().open(host_path, platform::OpenMode::kCreateKeep);
  } catch (const platform::FileError& e) {
    int code = open_dos_code(host_path, e);
    platform::set_last_dos_error(code);
    throw OpenError(operation, host_path, code);
  }
  if (!t->file_->try_lock(kUseByte, 1, platform::LockKind::kWrite)) {
    platform::set_last_dos_error(platform::kDosAccessDenied);
    throw TableBusy(operation, host_path);
  }
  // Field offsets are recomputed so a layout taken from another table
  // (with a longer record than its fields need) is written consistently.
  RecordLayout l = layout;
  int offset = 1;
  for (Field& f : l.fields) {
    f.offset = offset;
    offset += f.width;
  }
  l.record_length = offset;
  t->layout_ = l;
  t->write_fresh(operation);
  t->enable_cache();
  t->record_buf_.resize(t->layout_.record_length);
  return t;
}

uint32_t DbfTable::read_count_from_header() {
  char b[4];
  read_bytes(4, b, 4);
  return get32(b);
}

uint32_t DbfTable::record_count() {
  if (access_ == Access::kShared) {
    uint32_t c = read_count_from_header();
    // Our own unflushed appends are already counted in count_.
    if (c > count_ || !header_dirty_) count_ = c;
  }
  return count_;
}

uint64_t DbfTable::byte_size() {
  return static_cast<uint64_t>(header_length_) +
         static_cast<uint64_t>(record_count()) * static_cast<uint64_t>(layout_.record_length);
}

uint64_t DbfTable::file_size() {
  try {
    return file_->size();
  } catch (const platform::FileError&) {
    rethrow_io_error("READ");
  }
}

const char* DbfTable::record(uint32_t recno) {
  const std::size_t len = static_cast<std::size_t>(layout_.record_length);
  const uint64_t offset = record_offset(recno);
  if (!blocks_.empty()) {
    // A record inside one cached block is handed out in place.
    const uint64_t b = offset / kBlockSize;
    const uint64_t in = offset - b * kBlockSize;
    const Block& blk = blocks_[b % kBlocks];
    if (blk.index == b && in + len <= blk.valid) return blk.data + in;
  }
  read_record(recno, record_buf_.data());
  if (!blocks_.empty()) {
    const uint64_t b = offset / kBlockSize;
    const uint64_t in = offset - b * kBlockSize;
    const Block& blk = blocks_[b % kBlocks];
    if (blk.index == b && in + len <= blk.valid) return blk.data + in;
  }
  return record_buf_.data();
}

void DbfTable::enable_cache() {
  // Left uninitialised: a block is read only once it is marked valid, and
  // zeroing megabytes at every opening costs more than the opening itself.
  cache_ = std::unique_ptr<char[]>(new char[kBlocks * kBlockSize]);
  blocks_.resize(kBlocks);
  for (std::size_t i = 0; i < kBlocks; ++i) blocks_[i].data = cache_.get() + i * kBlockSize;
}

void DbfTable::fill(uint64_t b, uint64_t need_end) {
  const std::size_t slot = static_cast<std::size_t>(b % kBlocks);
  std::size_t run = b == next_sequential_ ? std::min(run_ * 2, kMaxRun) : 1;
  run = std::min(run, kBlocks - slot);
  const uint64_t bstart = b * kBlockSize;
  const uint64_t file_end = std::max(record_offset(count_ + 1) + 1, need_end);
  const std::size_t want =
      static_cast<std::size_t>(std::min<uint64_t>(run * kBlockSize, file_end - bstart));
  const std::size_t blocks = (want + kBlockSize - 1) / kBlockSize;
  for (std::size_t i = 0; i < blocks; ++i) blocks_[slot + i].index = UINT64_MAX;
  std::size_t got;
  try {
    got = file_->read_at(bstart, blocks_[slot].data, want);
  } catch (const platform::FileError&) {
    rethrow_io_error("READ");
  }
  for (std::size_t i = 0; i < blocks; ++i) {
    std::size_t from = i * kBlockSize;
    if (got <= from) break;
    blocks_[slot + i].index = b + i;
    blocks_[slot + i].valid = std::min(kBlockSize, got - from);
  }
  run_ = run;
  next_sequential_ = b + blocks;
  if (got < need_end - bstart) {
    // The file was cut short under us (another program truncated it).
    for (std::size_t i = 0; i < blocks; ++i) blocks_[slot + i].index = UINT64_MAX;
    throw OpenError("READ", path_, kDosInvalidData);
  }
}

void DbfTable::read_record(uint32_t recno, char* out) {
  const std::size_t len = static_cast<std::size_t>(layout_.record_length);
  uint64_t offset = record_offset(recno);
  if (blocks_.empty()) return read_bytes(offset, out, len);
  const uint64_t end = offset + len;
  while (offset < end) {
    const uint64_t b = offset / kBlockSize;
    const uint64_t bstart = b * kBlockSize;
    const uint64_t to = std::min(end, bstart + kBlockSize);
    Block* blk = &blocks_[b % kBlocks];
    if (blk->index != b || blk->valid < to - bstart) fill(b, to);
    std::memcpy(out, blk->data + (offset - bstart), to - offset);
    out += to - offset;
    offset = to;
  }
}

void DbfTable::write_record(uint32_t recno, const char* data) {
  write_bytes(record_offset(recno), data, static_cast<std::size_t>(layout_.record_length),
              "REPLACE");
  header_dirty_ = true;
}

uint32_t DbfTable::append_record(const char* data) {
  const std::size_t len = static_cast<std::size_t>(layout_.record_length);
  std::string buf(data, len);
  buf.push_back(kEndByte);
  if (access_ == Access::kExclusive) {
    uint32_t recno = count_ + 1;
    write_bytes(record_offset(recno), buf.data(), buf.size(), "APPEND");
    count_ = recno;
    header_dirty_ = true;
    return recno;
  }
  // Shared: the count is taken from the header under the append lock and
  // written back before the lock is released, so two workstations never
  // append into the same slot.
  bool locked = false;
  for (int i = 0; i < 100 && !locked; ++i) {
    locked = file_->try_lock(kAppendByte, 1, platform::LockKind::kWrite);
    if (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!locked) throw LockRequired("APPEND", path_);
  uint32_t recno;
  try {
    recno = read_count_from_header() + 1;
    write_bytes(record_offset(recno), buf.data(), buf.size(), "APPEND");
    count_ = recno;
    char* h = header_raw_.data();
    stamp_date(h);
    put32(h + 4, count_);
    write_bytes(0, h, 8, "APPEND");
  } catch (...) {
    file_->unlock(kAppendByte, 1);
    throw;
  }
  file_->unlock(kAppendByte, 1);
  return recno;
}

void DbfTable::append_records(const char* data, uint32_t n) {
  if (n == 0) return;
  if (access_ != Access::kExclusive) throw ExclusiveRequired("APPEND", path_);
  const std::size_t len = static_cast<std::size_t>(layout_.record_length);
  std::string buf;
  buf.reserve(n * len + 1);
  buf.append(data, n * len);
  buf.push_back(kEndByte);
  write_bytes(record_offset(count_ + 1), buf.data(), buf.size(), "APPEND");
  count_ += n;
  header_dirty_ = true;
}

void DbfTable::scan(uint32_t first, const std::function<bool(uint32_t, const char*)>& f) {
  const std::size_t len = static_cast<std::size_t>(layout_.record_length);
  const uint32_t count = record_count();
  if (first < 1) first = 1;
  const std::size_t per_chunk = std::max<std::size_t>(1, (4u << 20) / len);
  std::vector<char> chunk(per_chunk * len);
  for (uint32_t r = first; r <= count;) {
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(per_chunk, count - r + 1));
    read_bytes(record_offset(r), chunk.data(), n * len);
    for (uint32_t i = 0; i < n; ++i)
      if (!f(r + i, chunk.data() + i * len)) return;
    r += n;
  }
}

void DbfTable::pack() {
  const std::size_t len = static_cast<std::size_t>(layout_.record_length);
  const uint32_t count = record_count();
  const std::size_t per_chunk = std::max<std::size_t>(1, (4u << 20) / len);
  std::vector<char> in(per_chunk * len);
  std::vector<char> out;
  out.reserve(in.size());
  uint32_t kept = 0;
  // Records only move towards the front, into slots whose records were
  // already copied or were deleted: a crash in the middle leaves some
  // records twice, never one lost.
  for (uint32_t r = 1; r <= count;) {
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(per_chunk, count - r + 1));
    read_bytes(record_offset(r), in.data(), n * len);
    out.clear();
    for (uint32_t i = 0; i < n; ++i) {
      const char* rec = in.data() + i * len;
      if (rec[0] != '*') out.insert(out.end(), rec, rec + len);
    }
    if (!out.empty()) write_bytes(record_offset(kept + 1), out.data(), out.size(), "PACK");
    kept += static_cast<uint32_t>(out.size() / len);
    r += n;
  }
  drop_cache();
  // The smaller count first, then the cut, then the end byte: at no moment
  // does a record hold anything but its old or its new bytes, and the
  // header never counts more records than the file has.
  count_ = kept;
  write_header();
  header_dirty_ = false;
  try {
    file_->truncate(record_offset(kept + 1));
  } catch (const platform::FileError&) {
    rethrow_io_error("PACK");
  }
  char end = kEndByte;
  write_bytes(record_offset(kept + 1), &end, 1, "PACK");
}

void DbfTable::zap() {
  drop_cache();
  count_ = 0;
  char end = kEndByte;
  write_header();
  write_bytes(static_cast<uint64_t>(header_length_), &end, 1, "ZAP");
  header_dirty_ = false;
  try {
    file_->truncate(static_cast<uint64_t>(header_length_) + 1);
  } catch (const platform::FileError&) {
    rethrow_io_error("ZAP");
  }
}

void DbfTable::truncate(uint32_t count) {
  if (access_ != Access::kExclusive) throw ExclusiveRequired("TRUNCATE", path_);
  const uint64_t end = record_offset(count + 1);
  uint64_t size = 0;
  try {
    size = file_->size();
  } catch (const platform::FileError&) {
    rethrow_io_error("TRUNCATE");
  }
  if (size < end) throw OpenError("TRUNCATE", path_, kDosInvalidData);
  drop_cache();
  count_ = count;
  char e = kEndByte;
  write_bytes(end, &e, 1, "TRUNCATE");
  write_header();
  header_dirty_ = false;
  try {
    file_->truncate(end + 1);
  } catch (const platform::FileError&) {
    rethrow_io_error("TRUNCATE");
  }
}

void DbfTable::roll_back(uint32_t count,
                         const std::vector<std::pair<uint32_t, std::string>>& images) {
  if (access_ != Access::kExclusive) throw ExclusiveRequired("ROLLBACK", path_);
  const uint64_t end = record_offset(count + 1);
  drop_cache();
  // The header never counts more records than the file holds: a smaller
  // count goes first, a larger one last.  Running this again after a crash
  // in the middle gives the same result.
  if (read_count_from_header() > count) {
    count_ = count;
    write_header();
  }
  try {
    if (file_->size() > end + 1) file_->truncate(end + 1);
  } catch (const platform::FileError&) {
    rethrow_io_error("ROLLBACK");
  }
  for (const auto& [recno, bytes] : images) {
    if (recno < 1 || recno > count || bytes.size() != static_cast<std::size_t>(layout_.record_length))
      throw DbError("journal does not fit", "ROLLBACK", path_);
    write_bytes(record_offset(recno), bytes.data(), bytes.size(), "ROLLBACK");
  }
  char e = kEndByte;
  write_bytes(end, &e, 1, "ROLLBACK");
  count_ = count;
  write_header();
  header_dirty_ = false;
  try {
    file_->truncate(end + 1);
  } catch (const platform::FileError&) {
    rethrow_io_error("ROLLBACK");
  }
  commit();
}

void DbfTable::flush() {
  if (!header_dirty_ || read_only_) return;
  if (access_ == Access::kShared) {
    // Another workstation may append at any moment: the count is read and
    // written back under the append lock, so it never shrinks below an
    // append made in between.
    bool locked = false;
    for (int i = 0; i < 100 && !locked; ++i) {
      locked = file_->try_lock(kAppendByte, 1, platform::LockKind::kWrite);
      if (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!locked) throw LockRequired("COMMIT", path_);
    try {
      count_ = std::max(count_, read_count_from_header());
      write_header();
    } catch (...) {
      file_->unlock(kAppendByte, 1);
      throw;
    }
    file_->unlock(kAppendByte, 1);
    header_dirty_ = false;
    return;
  }
  write_header();
  header_dirty_ = false;
}

void DbfTable::commit() {
  flush();
  // A sync costs a disk flush even when nothing changed: only tables
  // written to since the last one are synced.
  if (read_only_ || !unsynced_) return;
  try {
    file_->sync();
  } catch (const platform::FileError&) {
    rethrow_io_error("COMMIT");
  }
  unsynced_ = false;
}

bool DbfTable::lock_file() {
  if (access_ == Access::kExclusive) return true;
  if (file_locked_) return true;
  unlock_all();
  if (!file_->try_lock(kRecordLockBase, kRecordLockSpan, platform::LockKind::kWrite)) return false;
  file_locked_ = true;
  return true;
}

bool DbfTable::lock_record(uint32_t recno) {
  if (access_ == Access::kExclusive) return true;
  if (file_locked_ || record_locked(recno)) return true;
  // A record lock replaces the locks held before, as one lock at a time is
  // all the program ever needs.
  unlock_all();
  if (!file_->try_lock(kRecordLockBase + recno, 1, platform::LockKind::kWrite)) return false;
  record_locks_.push_back(recno);
  return true;
}

void DbfTable::unlock_all() {
  if (access_ == Access::kExclusive) return;
  if (file_locked_) file_->unlock(kRecordLockBase, kRecordLockSpan);
  for (uint32_t r : record_locks_) file_->unlock(kRecordLockBase + r, 1);
  file_locked_ = false;
  record_locks_.clear();
}

bool DbfTable::hold(Hold kind, int wait_ms) {
  if (kind == held_) return true;
  if (kind == Hold::kNone) {
    file_->unlock(kHolderByte, 1);
    held_ = Hold::kNone;
    return true;
  }
  const platform::LockKind lock =
      kind == Hold::kAlone ? platform::LockKind::kWrite : platform::LockKind::kRead;
  // The lock on the byte is replaced in one step (an open file holds one
  // lock per byte), so nothing is released while the other is asked for.
  bool got = file_->try_lock(kHolderByte, 1, lock);
  for (int waited = 0; !got && kind == Hold::kShared && waited < wait_ms; waited += 10) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    got = file_->try_lock(kHolderByte, 1, lock);
  }
  if (got) held_ = kind;
  return got;
}

bool DbfTable::record_locked(uint32_t recno) const {
  return std::find(record_locks_.begin(), record_locks_.end(), recno) != record_locks_.end();
}

bool DbfTable::may_write(uint32_t recno) const {
  return access_ == Access::kExclusive || file_locked_ || record_locked(recno);
}

std::string DbfTable::blank_record() const {
  return std::string(static_cast<std::size_t>(layout_.record_length), ' ');
}

}  // namespace orvex::store
