#pragma once
// One open dBase III table file: header, field descriptors, records.
//
// File layout (little endian):
//   0      version 0x03
//   1..3   date of last update, year - 1900, month, day
//   4..7   record count
//   8..9   header length (32 + 32 * fields + 1)
//   10..11 record length (1 + sum of field widths)
//   29     language driver, 0x01 = code page 437
//   32..   32-byte field descriptors: name (11 bytes, zero padded), type,
//          4 unused bytes, length, decimals; ended by byte 13
//   header_length..  records, each led by its deletion flag ('*' or ' ')
//   after the last record: byte 26
// A character field wider than 255 keeps its width as length + 256 * decimals.
//
// Records are read through a small block cache (exclusive tables) and
// written through at once.  The record count in the header is written by
// flush(): an append writes the record and the end byte first, so a crash
// before the header update leaves a valid table without the new record,
// never a header counting records that are not there.
//
// Tables are held with byte-range locks far beyond any data: the use byte
// (write-locked for exclusive use, read-locked for shared use), the append
// byte, the holder byte (read-locked by every program that works with the
// table for a whole run, write-locked by one that needs to know it is the
// only one), and one byte per record in the record-lock range, which the
// file lock covers as a whole.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_seam.h"
#include "store/errors.h"
#include "store/field.h"

namespace orvex::store {

// Another open (this process or another workstation) holds the table so
// that it cannot be opened in the requested mode.
class TableBusy : public OpenError {
 public:
  TableBusy(std::string operation, std::string file_name)
      : OpenError(std::move(operation), std::move(file_name), 5) {}
};

// A field to create: name, type, width, decimals.
struct FieldSpec {
  std::string name;
  char type = 'C';
  int width = 0;
  int decimals = 0;
};

// Checks the specs (names, types, widths) and returns the layout; throws
// DbError("invalid field definition") naming the bad field.
RecordLayout make_layout(const std::vector<FieldSpec>& specs);

class DbfTable {
 public:
  enum class Access { kExclusive, kShared };

  ~DbfTable();
  DbfTable(const DbfTable&) = delete;
  DbfTable& operator=(const DbfTable&) = delete;

  // Opens an existing table at a host path.  Throws OpenError (DOS code; 13
  // for a damaged header or a file shorter than its records), TableBusy
  // when another open holds it.  A read-only file opens read-only.
  static std::unique_ptr<DbfTable> open(const std::string& host_path, Access access,
                                        const std::string& operation = "USE");
  // Creates (or overwrites) a table with no records and opens it for
  // exclusive use.  An existing file is only truncated after the exclusive
  // lock is held, so a table in use elsewhere is never destroyed.
  static std::unique_ptr<DbfTable> create(const std::string& host_path,
                                          const std::vector<FieldSpec>& fields,
                                          const std::string& operation = "CREATE");
  static std::unique_ptr<DbfTable> create(const std::string& host_path,
                                          const RecordLayout& layout,
                                          const std::string& operation = "CREATE");

  const std::string& path() const { return path_; }
  const RecordLayout& layout() const { return layout_; }
  int record_length() const { return layout_.record_length; }
  int header_length() const { return header_length_; }
  bool shared() const { return access_ == Access::kShared; }
  bool read_only() const { return read_only_; }

  // Records in the table (deleted ones included).  In shared use the
  // count is read from the header each time, so appends of other
  // workstations become visible.
  uint32_t record_count();
  // Header plus records, as the table's byte size.
  uint64_t byte_size();
  // The size of the file itself (end byte and anything after it included).
  uint64_t file_size();
  // The header as last read or written (header_length() bytes).
  const std::string& header_bytes() const { return header_raw_; }

  // The record's bytes (record_length()); valid until the next call on
  // this table.  recno in 1..record_count().
  const char* record(uint32_t recno);
  void read_record(uint32_t recno, char* out);
  // Writes a whole record in place.
  void write_record(uint32_t recno, const char* data);
  // Appends a record; returns its number.  In shared use the append byte
  // is locked for the moment of the append (waits up to about a second).
  uint32_t append_record(const char* data);
  // Appends n records lying back to back (exclusive use only: copies into
  // a new table).
  void append_records(const char* data, uint32_t n);

  // Calls f(recno, record) for records first..record_count() in physical
  // order, reading large blocks; f returns false to stop.
  void scan(uint32_t first, const std::function<bool(uint32_t, const char*)>& f);

  // Removes the deleted records ('*'), keeping the order of the others.
  void pack();
  // Removes all records.
  void zap();
  // Cuts the table back to its first `count` records, which the file must
  // hold (exclusive use only): undoes the appends of an interrupted save.
  // Also sets the count when the header had not been updated yet.
  void truncate(uint32_t count);
  // Puts the table back as a journal recorded it (exclusive use only): the
  // file ends after record `count`, and each (record number, bytes) pair is
  // written in place, also past the present end.  The records between the
  // present end and `count` must all be among them.  Synced.
  void roll_back(uint32_t count, const std::vector<std::pair<uint32_t, std::string>>& images);
  // Writes the header (date, count) and the end byte if anything changed.
  void flush();
  // flush() and sync to disk (no sync when nothing was written since the
  // last one).
  void commit();

  // Locks of shared use; always granted in exclusive use.
  bool lock_file();
  bool lock_record(uint32_t recno);
  void unlock_all();
  bool file_locked() const { return file_locked_; }
  bool record_locked(uint32_t recno) const;
  // Whether a change of this record is allowed now (exclusive, file lock,
  // or its record lock).
  bool may_write(uint32_t recno) const;

  // The holder byte.  kShared: read-locked, waiting up to `wait_ms` while
  // another program holds it alone; kAlone: write-locked, granted only when
  // no other open file holds it at all (never waits); kNone: released.  A
  // holder that has it alone may go back to kShared at any time.  True when
  // granted; a refused change keeps what was held.
  enum class Hold { kNone, kShared, kAlone };
  bool hold(Hold kind, int wait_ms = 0);
  Hold held() const { return held_; }

  // A blank record: deletion flag blank, every field blank.
  std::string blank_record() const;

  static constexpr uint64_t kUseByte = 0x7FFFFFFEull;
  static constexpr uint64_t kAppendByte = 0x7FFFFFFDull;
  static constexpr uint64_t kHolderByte = 0x7FFFFFFCull;
  static constexpr uint64_t kRecordLockBase = 0x40000000ull;
  static constexpr uint64_t kRecordLockSpan = 0x3FFFFFF0ull;

 private:
  DbfTable() = default;
  void read_header(const std::string& operation);
  void write_header();
  void write_fresh(const std::string& operation);
  uint64_t record_offset(uint32_t recno) const {
    return static_cast<uint64_t>(header_length_) +
           static_cast<uint64_t>(recno - 1) * static_cast<uint64_t>(layout_.record_length);
  }
  void read_bytes(uint64_t offset, char* out, std::size_t n);
  void write_bytes(uint64_t offset, const char* data, std::size_t n, const char* operation);
  void cache_store(uint64_t offset, const char* data, std::size_t n);
  void drop_cache();
  uint32_t read_count_from_header();

  std::string path_;
  std::unique_ptr<platform::SeamFile> file_;
  Access access_ = Access::kExclusive;
  bool read_only_ = false;
  RecordLayout layout_;
  int header_length_ = 0;
  uint32_t count_ = 0;
  bool header_dirty_ = false;
  bool unsynced_ = false;  // written to since the last sync
  std::string header_raw_;  // the header as read, rewritten with new date/count

  // Block cache, direct mapped; only used in exclusive use, where no other
  // writer exists.  The slots lie back to back in one buffer, so a run of
  // consecutive blocks is filled by one read: runs double while reads go
  // forward (scans), and stay at one block for random access (seeks).
  static constexpr std::size_t kBlockSize = 4096;
  static constexpr std::size_t kBlocks = 1024;
  static constexpr std::size_t kMaxRun = 32;
  struct Block {
    uint64_t index = UINT64_MAX;
    std::size_t valid = 0;  // bytes read
    char* data = nullptr;
  };
  void enable_cache();
  // Fills the block b (and a read-ahead run after it); need_end is the file
  // offset up to which bytes must exist.
  void fill(uint64_t b, uint64_t need_end);
  std::vector<Block> blocks_;
  std::unique_ptr<char[]> cache_;
  uint64_t next_sequential_ = UINT64_MAX;
  std::size_t run_ = 1;
  std::vector<char> record_buf_;

  bool file_locked_ = false;
  std::vector<uint32_t> record_locks_;
  Hold held_ = Hold::kNone;
};

}  // namespace orvex::store
