/*
 * Keeps a sorted key-to-record ordering in a file as a snapshot plus an append-only journal of
 * changes. create() and rebuild() evaluate the key over every record, hand the keys to Ordering
 * and write a snapshot. open() checks the header, then load() reads the snapshot and replays the
 * journal. Each change goes through append(), which writes its journal entries before the
 * in-memory ordering changes, so a failed write leaves memory matching the file. flush() syncs
 * and, once the journal is large, replaces it with a new snapshot whose fresh salt invalidates old
 * entries; close() flushes before releasing the file.
 */
#include "store/index_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <random>
#include <vector>

#include "platform/file_seam.h"

namespace orvex::store {

namespace {

// open() and reseal() test these bytes at offset 0 before trusting any checksum in the header.
constexpr char kMagic[8] = {'O', 'R', 'V', 'E', 'X', 'N', 'D', 'X'};
constexpr uint16_t kVersion = 1;
constexpr uint64_t kHeaderSize = 512;
// One header byte holds the text length and 256 bytes hold the text, so longer key text cannot be
// stored.
constexpr std::size_t kKeyTextMax = 255;
// The header checksum covers bytes 0..503 and sits in the last 8 bytes of the 512.
constexpr std::size_t kHeaderChecksumAt = 504;
// Checksum accepts only 8-byte multiples before its last update, so snapshot bytes are fed to it
// in kChunk pieces both when written and when read back, giving the same value either way.
constexpr std::size_t kChunk = 1 << 20;  // bytes per snapshot read/write, a multiple of 8

// Integers are stored low byte first: 512 becomes 0x00, 0x02.
void put16(char* p, uint16_t v) {
  p[0] = static_cast<char>(v);
  p[1] = static_cast<char>(v >> 8);
}
void put32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(v >> (8 * i));
}
void put64(char* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<char>(v >> (8 * i));
}
uint16_t get16(const char* p) {
  return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | (static_cast<uint8_t>(p[1]) << 8));
}
// Reads from the highest byte down, so bytes 01 00 00 00 give 1.
uint32_t get32(const char* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(p[i]);
  return v;
}
uint64_t get64(const char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(p[i]);
  return v;
}

// A fast checksum for detecting damage (not tampering): 8-byte words mixed
// into a 64-bit state, the tail byte by byte.  Updates must come in
// multiples of 8 bytes except the last.
class Checksum {
 public:
  // Header and snapshot checksums use seed 0; journal entries use the file's salt, so a new salt
  // changes every entry's check.
  explicit Checksum(uint64_t seed = 0) : h_(seed ^ 0x9E3779B97F4A7C15ull) {}
  void update(const char* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      mix(w);
    }
    // Tail bytes get bit 8 set, so a tail byte never mixes like a whole word holding the same
    // small value.
    for (; i < n; ++i) mix(static_cast<uint8_t>(p[i]) | 0x100);
  }
  // Finishing works on a copy, so value() leaves the running state untouched and more updates may
  // follow.
  uint64_t value() const {
    uint64_t h = h_;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
  }

 private:
  void mix(uint64_t w) {
    h_ ^= w * 0x87C37B91114253D5ull;
    h_ = (h_ << 31) | (h_ >> 33);
    h_ = h_ * 5 + 0x52DCE729;
  }
  uint64_t h_;
};

// Two draws from std::random_device, the first shifted into the high half.
uint64_t new_salt() {
  std::random_device rd;
  return (uint64_t{rd()} << 32) ^ rd() ^ 0x5A17;
}

// Every damage found is reported under SET INDEX, with the path both in the detail text and as
// index_path.
[[noreturn]] void corrupted(const std::string& path, const std::string& why) {
  throw IndexCorrupted("SET INDEX", path + ": " + why, path);
}

}  // namespace

// ------------------------------------------------------------ create / open

std::unique_ptr<IndexFile> IndexFile::create(const std::string& host_path, std::string_view key_text,
                                             const RecordLayout& layout,
                                             const RecordSource& records) {
  // The constructor is private, hence new instead of make_unique.
  std::unique_ptr<IndexFile> ix(new IndexFile);
  ix->path_ = host_path;
  ix->key_ = KeyExpr(key_text, layout);
  // Checked before the file is created, so too long a key leaves any existing file untouched.
  if (ix->key_.text().size() > kKeyTextMax)
    throw KeyExprError(KeyExprError::Kind::kMisc, "expression error", "INDEX ON",
                       {ix->key_.text()}, ix->key_.text());
  // The entry size follows from the key length, so the key must be parsed first.
  ix->ordering_ = Ordering(ix->key_.length());
  try {
    ix->file_ = platform::file_seam().open(host_path, platform::OpenMode::kCreate);
  } catch (const platform::FileError& e) {
    // Only the DOS code of the platform failure is kept.
    throw OpenError("INDEX ON", host_path, e.dos_code());
  }
  // All keys are evaluated and ordered before the first snapshot byte is written.
  ix->build_from(records);
  ix->write_snapshot("INDEX ON");
  return ix;
}

std::unique_ptr<IndexFile> IndexFile::open(const std::string& host_path, const RecordLayout& layout,
                                           std::optional<uint32_t> record_count) {
  std::unique_ptr<IndexFile> ix(new IndexFile);
  ix->path_ = host_path;
  try {
    ix->file_ = platform::file_seam().open(host_path, platform::OpenMode::kReadWrite);
  } catch (const platform::FileError& e) {
    throw OpenError("SET INDEX", host_path, e.dos_code());
  }

  char h[kHeaderSize];
  try {
    uint64_t size = ix->file_->size();
    // A file shorter than 512 bytes cannot hold a header, and load() relies on this when it
    // subtracts the header size.
    if (size < kHeaderSize) corrupted(host_path, "shorter than its header");
    if (ix->file_->read_at(0, h, kHeaderSize) != kHeaderSize) corrupted(host_path, "short read");
  } catch (const platform::FileError&) {
    // Read failures become DiskFull or WriteError, not IndexCorrupted.
    rethrow_io_error("SET INDEX");
  }
  // The magic is tested before the checksum so a foreign file gets its own message.
  if (std::memcmp(h, kMagic, sizeof kMagic) != 0) corrupted(host_path, "not an index file");
  Checksum hc;
  hc.update(h, kHeaderChecksumAt);
  // Bytes 0..503 are summed with seed 0 and compared with the 8 bytes at 504.
  if (hc.value() != get64(h + kHeaderChecksumAt)) corrupted(host_path, "header checksum");
  if (get16(h + 8) != kVersion || get16(h + 10) != kHeaderSize)
    corrupted(host_path, "unknown format version");
  // Key length at 12, flag bit 0 of byte 14, text length at 15, text from 16.
  const int key_length = get16(h + 12);
  const bool numeric = (h[14] & 1) != 0;
  const std::size_t text_length = static_cast<uint8_t>(h[15]);
  const std::string text(h + 16, text_length);
  try {
    // The key text is parsed again against the table's current layout; a field that is gone raises
    // a StoreError, reported here as damage.
    ix->key_ = KeyExpr(text, layout);
  } catch (const StoreError& e) {
    corrupted(host_path, "key \"" + text + "\" does not fit the table: " + e.what());
  }
  // A key that still parses can give another length or type after field widths or types changed,
  // e.g. a field widened from 10 to 20 characters no longer matches 10 stored key bytes.
  if (ix->key_.length() != key_length || ix->key_.numeric() != numeric)
    corrupted(host_path, "key length does not match the key");
  ix->ordering_ = Ordering(key_length);
  // The salt must be set before load(), which checks every journal entry against it.
  ix->salt_ = get64(h + 288);
  ix->load(get64(h + 272), get64(h + 280), record_count);
  return ix;
}

void IndexFile::load(uint64_t count, uint64_t sum, std::optional<uint32_t> record_count) {
  const uint64_t e = ordering_.entry_size();
  const uint64_t j = journal_entry_size();
  try {
    const uint64_t size = file_->size();
    // Sizes are checked before anything is allocated, so a damaged count
    // cannot ask for gigabytes.
    if (count > (size - kHeaderSize) / e) corrupted(path_, "truncated snapshot");
    // The journal begins right after the snapshot: 100 entries of 14 bytes put it at 512 + 1400 =
    // 1912.
    journal_begin_ = kHeaderSize + count * e;
    // What follows must be whole journal entries; a remainder means a write stopped partway.
    if ((size - journal_begin_) % j != 0) corrupted(path_, "torn journal entry");
    journal_end_ = size;
    journal_entries_ = (size - journal_begin_) / j;

    std::vector<char> entries(count * e);
    Checksum cs;
    // Read and summed in the same kChunk pieces write_snapshot summed.
    for (uint64_t done = 0; done < entries.size();) {
      std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(kChunk, entries.size() - done));
      if (file_->read_at(kHeaderSize + done, entries.data() + done, n) != n)
        corrupted(path_, "short read");
      cs.update(entries.data() + done, n);
      done += n;
    }
    if (cs.value() != sum) corrupted(path_, "snapshot checksum");
    // assign_sorted reports false for entries out of order.
    if (!ordering_.assign_sorted(entries.data(), count)) corrupted(path_, "snapshot out of order");
    // Assigning an empty vector releases the copy before the journal is replayed; clear() would
    // keep its capacity.
    entries = std::vector<char>();

    // Whole entries only, so none straddles two reads: with 19-byte entries, 1048576 / 19 * 19 =
    // 1048572 bytes.
    std::vector<char> buf(std::max<std::size_t>(j, kChunk / j * j));
    for (uint64_t at = journal_begin_; at < journal_end_;) {
      std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(buf.size(), journal_end_ - at));
      if (file_->read_at(at, buf.data(), n) != n) corrupted(path_, "short read");
      for (std::size_t i = 0; i < n; i += j) {
        const char* x = buf.data() + i;
        // The check is the low 32 bits of a checksum seeded with the salt; an entry of an older
        // snapshot generation carries another salt and fails here.
        Checksum c(salt_);
        c.update(x, j - 4);
        if (static_cast<uint32_t>(c.value()) != get32(x + j - 4))
          corrupted(path_, "journal entry checksum");
        // Journal record numbers are little endian, unlike the big-endian ones inside snapshot
        // entries.
        const uint32_t recno = get32(x + 1);
        bool applied = false;
        // Record 0, an op byte other than A or R, or an insert or erase the ordering refuses all
        // count as damage.
        if (recno == 0)
          applied = false;
        else if (x[0] == 'A')
          applied = ordering_.insert(x + 5, recno);
        else if (x[0] == 'R')
          applied = ordering_.erase(x + 5, recno);
        if (!applied) corrupted(path_, "journal entry does not apply");
      }
      at += n;
    }
  } catch (const platform::FileError&) {
    rethrow_io_error("SET INDEX");
  }

  // Checked only when the caller passes the table's record count.
  if (record_count) {
    // Every record, deleted ones included, has exactly one entry.
    if (ordering_.size() != *record_count) corrupted(path_, "entry count differs from the table");
    // Indexed directly by record number, hence one slot more than the count.
    std::vector<bool> seen(static_cast<std::size_t>(*record_count) + 1);
    bool ok = true;
    const int kl = key_.length();
    ordering_.for_each_block([&](const char* x, std::size_t n) {
      for (std::size_t i = 0; i < n && ok; ++i) {
        const auto* r = reinterpret_cast<const uint8_t*>(x + i * e + kl);
        // The record number follows the key bytes big endian; 00 00 01 02 is 258.
        uint32_t recno = (uint32_t{r[0]} << 24) | (uint32_t{r[1]} << 16) | (uint32_t{r[2]} << 8) | r[3];
        if (recno > *record_count || seen[recno]) ok = false;
        else seen[recno] = true;
      }
    });
    if (!ok) corrupted(path_, "record numbers do not match the table");
  }
}

void IndexFile::reseal(std::string& image) {
  // Images shorter than a header or without the magic are left unchanged.
  if (image.size() < kHeaderSize || std::memcmp(image.data(), kMagic, sizeof kMagic) != 0) return;
  char* h = image.data();
  // Sizes from the header's key length: key length 10 gives 14-byte snapshot entries and 19-byte
  // journal entries.
  const uint64_t e = get16(h + 12) + 4u, j = get16(h + 12) + 9u;
  const uint64_t avail = image.size() - kHeaderSize;
  // The count is clamped to the entries the image holds, so a damaged count never reads past its
  // end.
  const uint64_t count = std::min<uint64_t>(get64(h + 272), avail / e);
  Checksum cs;
  cs.update(h + kHeaderSize, count * e);
  // The snapshot sum lies inside bytes 0..503, so it must be stored before the header checksum is
  // computed.
  put64(h + 280, cs.value());
  Checksum hc;
  hc.update(h, kHeaderChecksumAt);
  put64(h + kHeaderChecksumAt, hc.value());
  const uint64_t salt = get64(h + 288);
  // Every whole journal entry after the snapshot gets a fresh check with the header's salt; a
  // partial tail is left as it is.
  for (uint64_t at = kHeaderSize + count * e; at + j <= image.size(); at += j) {
    Checksum c(salt);
    c.update(h + at, j - 4);
    put32(h + at + j - 4, static_cast<uint32_t>(c.value()));
  }
}

// ------------------------------------------------------------ building

void IndexFile::build_from(const RecordSource& records) {
  const int kl = key_.length();
  const std::size_t n = records.count;
  // Every key is written before it is read: no clearing of a buffer that
  // holds a key for each of millions of records.
  std::unique_ptr<char[]> keys(new char[std::max<std::size_t>(1, n * static_cast<std::size_t>(kl))]);
  // Record i + 1's key lands at offset i * key length, so Ordering::build gets keys in record
  // order; the buffer has at least one byte even for an empty table.
  for (std::size_t i = 0; i < n; ++i)
    key_.evaluate_into(records.read(static_cast<uint32_t>(i + 1)), keys.get() + i * kl);
  ordering_.build(keys.get(), n);
}

void IndexFile::check_against(const RecordSource& records) const {
  const std::size_t kl = static_cast<std::size_t>(key_.length());
  const std::size_t e = static_cast<std::size_t>(ordering_.entry_size());
  // Counts must match before record numbers are used as indexes below.
  if (ordering_.size() != records.count) corrupted(path_, "entry count differs from the table");
  // Keys as they are in the ordering, by record number; then each compared
  // with the key the record gives now.
  std::vector<char> held(std::max<std::size_t>(1, static_cast<std::size_t>(records.count) * kl));
  // Both are indexed by record number; held keeps keys at (recno - 1) * key length, e.g. record 3
  // with 10-byte keys at offset 20.
  std::vector<bool> seen(static_cast<std::size_t>(records.count) + 1);
  bool ok = true;
  ordering_.for_each_block([&](const char* x, std::size_t n) {
    for (std::size_t i = 0; i < n && ok; ++i) {
      const auto* r = reinterpret_cast<const uint8_t*>(x + i * e + kl);
      const uint32_t recno = (uint32_t{r[0]} << 24) | (uint32_t{r[1]} << 16) | (uint32_t{r[2]} << 8) | r[3];
      // Record 0, a number above the count or a repeat ends the scan, and ok keeps later blocks
      // from scanning.
      if (recno < 1 || recno > records.count || seen[recno]) {
        ok = false;
        break;
      }
      seen[recno] = true;
      std::memcpy(held.data() + (recno - 1) * kl, x + i * e, kl);
    }
  });
  if (!ok) corrupted(path_, "record numbers do not match the table");
  char k[Ordering::kMaxKeyLength];
  // Each record's key is evaluated now and compared byte for byte with the one the ordering holds.
  for (uint32_t r = 1; r <= records.count; ++r) {
    key_.evaluate_into(records.read(r), k);
    if (std::memcmp(k, held.data() + (r - 1) * kl, kl) != 0)
      corrupted(path_, "key of record " + std::to_string(r) + " differs from the table");
  }
}

void IndexFile::rebuild(const RecordSource& records) {
  // After close() there is no file to write to.
  if (!file_) throw DatabaseRequired("REINDEX");
  build_from(records);
  write_snapshot("REINDEX");
}

// Writes the whole ordering as a new snapshot: entries first, then the
// header that makes them valid, then the file is cut after them.  Until the
// header is written the old header's checksum no longer matches the bytes
// behind it; after it, the new salt no longer matches any old journal entry
// left behind the snapshot.  A crash at any point leaves a file that open()
// rejects instead of one that silently lacks changes.
void IndexFile::write_snapshot(const char* operation) {
  const uint64_t e = ordering_.entry_size();
  const uint64_t count = ordering_.size();
  // A new salt first: the header below carries it, and later journal entries are checked against
  // it.
  salt_ = new_salt();
  try {
    std::vector<char> buf;
    buf.reserve(kChunk + e);
    Checksum cs;
    uint64_t at = kHeaderSize;
    // drain sums exactly the bytes it writes, in kChunk pieces while blocks stream in and one
    // shorter last piece, matching how load() reads them.
    auto drain = [&](std::size_t n) {
      cs.update(buf.data(), n);
      file_->write_at(at, buf.data(), n);
      at += n;
      buf.erase(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
    };
    ordering_.for_each_block([&](const char* x, std::size_t n) {
      buf.insert(buf.end(), x, x + n * e);
      if (buf.size() >= kChunk) drain(kChunk);
    });
    if (!buf.empty()) drain(buf.size());

    // Zero-initialised so bytes 296..503 and the key text's padding are zero.
    char h[kHeaderSize] = {};
    std::memcpy(h, kMagic, sizeof kMagic);
    put16(h + 8, kVersion);
    put16(h + 10, kHeaderSize);
    put16(h + 12, static_cast<uint16_t>(key_.length()));
    h[14] = key_.numeric() ? 1 : 0;
    h[15] = static_cast<char>(key_.text().size());
    std::memcpy(h + 16, key_.text().data(), key_.text().size());
    put64(h + 272, count);
    put64(h + 280, cs.value());
    put64(h + 288, salt_);
    Checksum hc;
    hc.update(h, kHeaderChecksumAt);
    put64(h + kHeaderChecksumAt, hc.value());
    // The header goes last, after every entry it vouches for.
    file_->write_at(0, h, kHeaderSize);
    // Cutting at the snapshot's end drops the old journal.
    file_->truncate(at);
    journal_begin_ = journal_end_ = at;
    journal_entries_ = 0;
    // Nothing written here is synced yet; flush() does that.
    unsynced_ = true;
  } catch (const platform::FileError&) {
    rethrow_io_error(operation);
  }
}

// ------------------------------------------------------------ changes

uint64_t IndexFile::journal_entry_size() const { return 1 + 4 + key_.length() + 4; }

// Journal entries go to disk before the ordering changes, and a change of
// key writes its removal and addition in one write: when the write fails the
// caller sees the failure and memory still matches what the file holds up
// to journal_end_ (bytes of a torn write behind it are overwritten by the
// next append or cut off by flush).
void IndexFile::append(std::initializer_list<JournalOp> ops, const char* operation) {
  // Rejected after close().
  if (!file_) throw DatabaseRequired(operation);
  const std::size_t j = journal_entry_size();
  // Room for two entries of the longest key, the most one change writes (a removal plus an
  // addition).
  char buf[2 * (1 + 4 + Ordering::kMaxKeyLength + 4)];
  std::size_t n = 0;
  for (const JournalOp& op : ops) {
    char* x = buf + n;
    // Entry: op byte, record number little endian at 1, key at 5, check in the last 4 bytes.
    x[0] = op.op;
    put32(x + 1, op.recno);
    std::memcpy(x + 5, op.key, key_.length());
    Checksum c(salt_);
    c.update(x, j - 4);
    put32(x + j - 4, static_cast<uint32_t>(c.value()));
    n += j;
  }
  try {
    unsynced_ = true;  // even a failed write may have left bytes for flush to cut
    file_->write_at(journal_end_, buf, n);
  } catch (const platform::FileError&) {
    rethrow_io_error(operation);
  }
  // The journal end moves only after a successful write, so the bytes of a failed one are
  // overwritten by the next append at the same offset.
  journal_end_ += n;
  journal_entries_ += ops.size();
  unsynced_ = true;
}

void IndexFile::check_key(std::string_view key) const {
  if (key.size() != static_cast<std::size_t>(key_.length()))
    throw std::invalid_argument("index key of the wrong length");
}

void IndexFile::key_added(uint32_t recno, std::string_view key) {
  check_key(key);
  // Record 0 is refused because load() treats a journal entry for record 0 as damage.
  if (recno == 0) throw std::invalid_argument("record number 0");
  // A record already held would make its A entry fail to apply on the next open.
  if (!ordering_.find(key.data(), recno).is_end())
    throw IndexCorrupted("APPEND", path_ + ": record already in the index", path_);
  // Written before the ordering changes: when the write throws, memory still matches the file.
  append({{'A', recno, key.data()}}, "APPEND");
  ordering_.insert(key.data(), recno);
}

void IndexFile::key_removed(uint32_t recno, std::string_view key) {
  check_key(key);
  if (ordering_.find(key.data(), recno).is_end())
    throw IndexCorrupted("REPLACE", path_ + ": record not in the index under its key", path_);
  // Written before the erase, for the same reason as in key_added.
  append({{'R', recno, key.data()}}, "REPLACE");
  ordering_.erase(key.data(), recno);
}

void IndexFile::key_changed(uint32_t recno, std::string_view old_key, std::string_view new_key) {
  check_key(old_key);
  check_key(new_key);
  // Equal keys leave both the ordering and the file untouched.
  if (old_key == new_key) return;
  // Both lookups happen before anything is written, so the journal never holds a pair whose replay
  // would fail.
  if (ordering_.find(old_key.data(), recno).is_end())
    throw IndexCorrupted("REPLACE", path_ + ": record not in the index under its key", path_);
  if (!ordering_.find(new_key.data(), recno).is_end())
    throw IndexCorrupted("REPLACE", path_ + ": record twice in the index", path_);
  // Removal and addition go out in one write.
  append({{'R', recno, old_key.data()}, {'A', recno, new_key.data()}}, "REPLACE");
  ordering_.erase(old_key.data(), recno);
  ordering_.insert(new_key.data(), recno);
}

void IndexFile::record_added(uint32_t recno, const char* record) {
  char k[Ordering::kMaxKeyLength];
  // Evaluated into a stack buffer sized for the longest key.
  key_.evaluate_into(record, k);
  key_added(recno, std::string_view(k, key_.length()));
}

void IndexFile::record_changed(uint32_t recno, const char* old_record, const char* new_record) {
  char a[Ordering::kMaxKeyLength], b[Ordering::kMaxKeyLength];
  key_.evaluate_into(old_record, a);
  key_.evaluate_into(new_record, b);
  const std::size_t kl = key_.length();
  key_changed(recno, std::string_view(a, kl), std::string_view(b, kl));
}

// ------------------------------------------------------------ flush / close

bool IndexFile::journal_is_large() const {
  // Replaying more than about a quarter of the snapshot's entries on every
  // open costs more than writing the snapshot once.
  return journal_entries_ > 4096 + ordering_.size() / 4;
}

void IndexFile::flush() {
  if (!file_) return;
  // With 100000 entries the snapshot is rewritten once the journal exceeds 4096 + 100000 / 4 =
  // 29096 entries.
  if (journal_is_large()) write_snapshot("COMMIT");
  // write_snapshot leaves unsynced_ set, so a rewritten snapshot is synced below as well.
  if (!unsynced_) return;
  try {
    // A failed append may have left part of an entry behind the journal.
    if (file_->size() != journal_end_) file_->truncate(journal_end_);
    file_->sync();
  } catch (const platform::FileError&) {
    rethrow_io_error("COMMIT");
  }
  // Cleared only after a successful sync, so after a failure the next flush tries again.
  unsynced_ = false;
}

void IndexFile::close() {
  if (!file_) return;
  // If flush throws, file_ is not reset, so the destructor tries once more.
  flush();
  file_.reset();
}

IndexFile::~IndexFile() {
  try {
    close();
  } catch (...) {
    // A destructor cannot report; the next open checks the file.
  }
}

}  // namespace orvex::store
