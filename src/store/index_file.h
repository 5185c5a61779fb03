#pragma once
// Index files: an ordering kept on disk beside its table.
//
// File layout (all integers little endian):
//
//   0    8  magic "ORVEXNDX"
//   8    2  format version (1)
//   10   2  header size (512)
//   12   2  key length in bytes (1..255)
//   14   1  flags: bit 0 = numeric key
//   15   1  length of the key text (0..255)
//   16 256  key text, code page 437, zero padded
//   272  8  number of snapshot entries
//   280  8  checksum of the snapshot bytes
//   288  8  salt: a new random number with every snapshot written
//   296 208 zero
//   504  8  checksum of bytes 0..503
//   512     snapshot: the entries in order, each the key bytes followed by
//           the record number as 4 bytes big endian (the ordering's own
//           entry form, so loading is a straight copy into the leaves)
//   ...     journal: one fixed-size entry per change since the snapshot,
//           appended in the order of the changes:
//             1 byte 'A' (entry added) or 'R' (entry removed),
//             4 bytes record number, key bytes,
//             4 bytes check = low half of a checksum of the salt and the
//             entry's other bytes
//
// A change costs one small append, so keeping an index up to date is
// O(log n) in memory and O(1) on disk.  Opening loads the snapshot and
// replays the journal.  flush()/close() write a new snapshot once the
// journal has grown to a good part of the snapshot; the new salt makes every
// journal entry of the old generation invalid, so a crash during that
// rewrite is detected rather than replayed.
//
// Everything read is checked (magic, both checksums, sizes, order of the
// snapshot, every journal entry and whether it applies); any mismatch
// throws IndexCorrupted, and the program rebuilds the index.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "store/errors.h"
#include "store/field.h"
#include "store/key_expr.h"
#include "store/ordering.h"

namespace orvex::platform {
class SeamFile;
}

namespace orvex::store {

// The records an index is built from: how many, and the raw bytes of record
// n (1-based, deletion flag at byte 0), valid until the next call.
struct RecordSource {
  uint32_t count = 0;
  std::function<const char*(uint32_t recno)> read;
};

class IndexFile {
 public:
  // INDEX ON: evaluates `key_text` over all records and writes a new index
  // file at `host_path` (replacing any file there).  Throws KeyExprError /
  // ZeroLengthKey for a bad key, OpenError, DiskFull or WriteError.
  static std::unique_ptr<IndexFile> create(const std::string& host_path, std::string_view key_text,
                                           const RecordLayout& layout, const RecordSource& records);

  // SET INDEX: opens and checks an existing index file.  With
  // `record_count`, the index must hold every record 1..record_count exactly
  // once.  Throws OpenError (DOS code 2 when missing) or IndexCorrupted (a
  // damaged, truncated or foreign file, or a key that does not fit the
  // table's layout).
  static std::unique_ptr<IndexFile> open(const std::string& host_path, const RecordLayout& layout,
                                         std::optional<uint32_t> record_count = std::nullopt);

  ~IndexFile();  // closes; errors are swallowed here, call close() to see them
  IndexFile(const IndexFile&) = delete;
  IndexFile& operator=(const IndexFile&) = delete;

  const std::string& path() const { return path_; }
  const KeyExpr& key() const { return key_; }
  const Ordering& ordering() const { return ordering_; }

  // A record was appended (APPEND BLANK) with these bytes.
  void record_added(uint32_t recno, const char* record);
  // A record's bytes changed; nothing is written when its key stays the same.
  void record_changed(uint32_t recno, const char* old_record, const char* new_record);
  // The same with keys the caller evaluated already (key().length() bytes).
  // A change is all or nothing: on a failed write the ordering keeps the
  // old key.  A key that is not where the ordering expects it throws
  // IndexCorrupted.
  void key_added(uint32_t recno, std::string_view key);
  void key_changed(uint32_t recno, std::string_view old_key, std::string_view new_key);
  void key_removed(uint32_t recno, std::string_view key);

  // Throws IndexCorrupted unless the ordering holds exactly the key each
  // record gives now, once per record (a table changed behind the index's
  // back: appended to, names edited by another program).
  void check_against(const RecordSource& records) const;

  // PACK / ZAP / REINDEX: builds the ordering anew from the records and
  // writes a fresh file at the same path.
  void rebuild(const RecordSource& records);

  // Makes every change so far durable (sync); writes a new snapshot first
  // when the journal has grown large.
  void flush();
  // flush() and close the file; the object is unusable afterwards.
  void close();

  // Recomputes every checksum in the image of an index file whose header
  // begins with the magic, so that fuzzing reaches the checks behind them.
  static void reseal(std::string& image);

  // Journal entries written since the last snapshot (for tests).
  uint64_t journal_entries() const { return journal_entries_; }

 private:
  IndexFile() = default;
  void build_from(const RecordSource& records);
  void write_snapshot(const char* operation);
  void load(uint64_t snapshot_count, uint64_t snapshot_sum, std::optional<uint32_t> record_count);
  uint64_t journal_entry_size() const;
  struct JournalOp {
    char op;  // 'A' added, 'R' removed
    uint32_t recno;
    const char* key;
  };
  void append(std::initializer_list<JournalOp> ops, const char* operation);
  void check_key(std::string_view key) const;
  bool journal_is_large() const;

  std::string path_;
  KeyExpr key_;
  Ordering ordering_;
  std::unique_ptr<platform::SeamFile> file_;
  uint64_t salt_ = 0;
  uint64_t journal_begin_ = 0;  // file offset of the first journal entry
  uint64_t journal_end_ = 0;    // file offset after the last one
  uint64_t journal_entries_ = 0;
  bool unsynced_ = false;
};

}  // namespace orvex::store
