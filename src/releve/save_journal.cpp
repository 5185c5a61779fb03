/*
 * Writes, reads and replays the journal of a save transaction, so that a save cut off part way can
 * be undone. For each table the journal holds its file name, header and record lengths, its record
 * count before the save and the old bytes of every existing record the save changes.
 * write_save_journal puts the encoded image on disk and syncs it and its directory, and
 * remove_save_journal deletes it once the tables are synced. On the next opening,
 * roll_back_interrupted_save decodes any journal left behind, cuts each table back to its old
 * count, writes the old records back and then removes the journal.
 */
#include "releve/save_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "fileset/tables.h"
#include "platform/dos_path.h"
#include "platform/file_seam.h"
#include "store/dbf_table.h"
#include "store/errors.h"

namespace orvex::releve {

namespace {

constexpr char kMagic[] = "ORVXSAVJ";
constexpr char kTrailer[] = "END.";
constexpr uint32_t kVersion = 1;

// Little-endian, as u32 and u16 of Reader expect: 0x01020304 goes out as the bytes 04 03 02 01.
void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v));
  out.push_back(static_cast<char>(v >> 8));
}

// 64-bit FNV-1a over the journal body, using that hash's standard offset basis and prime;
// decode_journal recomputes it to reject an image that was cut off or changed.
uint64_t fnv1a(const char* p, std::size_t n) {
  uint64_t h = 14695981039346656037ull;
  for (std::size_t i = 0; i < n; ++i) {
    h ^= static_cast<unsigned char>(p[i]);
    h *= 1099511628211ull;
  }
  return h;
}

// Reads the image front to back; every read checks that the bytes exist.
class Reader {
 public:
  Reader(const std::string& s, std::size_t end) : s_(s), end_(end) {}
  bool take(std::size_t n, const char*& p) {
    // pos_ never passes end_, so the subtraction cannot wrap, and a length read from a damaged
    // image cannot run past the body.
    if (end_ - pos_ < n) return false;
    p = s_.data() + pos_;
    pos_ += n;
    return true;
  }
  bool u32(uint32_t& v) {
    const char* p;
    if (!take(4, p)) return false;
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    v = uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
    return true;
  }
  bool u16(uint16_t& v) {
    const char* p;
    if (!take(2, p)) return false;
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    v = static_cast<uint16_t>(u[0] | u[1] << 8);
    return true;
  }
  bool done() const { return pos_ == end_; }

 private:
  const std::string& s_;
  std::size_t end_;
  std::size_t pos_ = 0;
};

std::string dir_of(const std::string& host_path) {
  const std::size_t slash = host_path.rfind('/');
  // "/data/X.DBF" gives "/data"; a name with no slash gives "." (the current directory).
  return slash == std::string::npos ? std::string(".") : host_path.substr(0, slash == 0 ? 1 : slash);
}

std::string file_of(const std::string& host_path) {
  const std::size_t slash = host_path.rfind('/');
  return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

// A new or removed directory entry survives a power failure only once the
// directory itself is synced.
void sync_directory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A directory that cannot be opened is skipped rather than reported.
  if (fd < 0) return;  // nothing to sync through; the file writes were synced
  const int r = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  // EINVAL from fsync on a directory is not counted as a failure; any other error is thrown.
  if (r != 0 && err != EINVAL) throw platform::FileError("fsync", dir, err);
}

bool read_whole(const std::string& host_path, std::string& out) {
  std::unique_ptr<platform::SeamFile> f;
  try {
    f = platform::file_seam().open(host_path, platform::OpenMode::kRead);
  } catch (const platform::FileError& e) {
    // A missing file is the normal case of no journal, so it answers false instead of throwing.
    if (e.err() == ENOENT) return false;
    throw;
  }
  const uint64_t size = f->size();
  out.assign(static_cast<std::size_t>(size), '\0');
  const std::size_t n = size == 0 ? 0 : f->read_at(0, out.data(), out.size());
  out.resize(n);
  return true;
}

}  // namespace

std::string journal_path_for_table(const std::string& table_host_path) {
  const std::string name = file_of(table_host_path);
  const std::size_t dot = name.rfind('.');
  const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  // "/data/X.DBF" becomes "/data/X.O5J": the extension is replaced, and a name with no dot simply
  // gets ".O5J" added.
  return dir_of(table_host_path) + "/" + base + ".O5J";
}

std::string encode_journal(const std::vector<JournalTable>& tables) {
  // Layout: 8-byte magic, version, table count; per table a 16-bit name length, the name, header
  // length, record length, old count, image count, then each record number followed by
  // record_length bytes; finally the 8-byte checksum of all that and the 4-byte trailer.
  std::string out(kMagic, 8);
  put32(out, kVersion);
  put32(out, static_cast<uint32_t>(tables.size()));
  for (const JournalTable& t : tables) {
    put16(out, static_cast<uint16_t>(t.file_name.size()));
    out += t.file_name;
    put32(out, t.header_length);
    put32(out, t.record_length);
    put32(out, t.old_count);
    put32(out, static_cast<uint32_t>(t.images.size()));
    for (const auto& [recno, bytes] : t.images) {
      put32(out, recno);
      out += bytes;
    }
  }
  const uint64_t sum = fnv1a(out.data(), out.size());
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(sum >> (8 * i)));
  out.append(kTrailer, 4);
  return out;
}

bool decode_journal(const std::string& image, std::vector<JournalTable>& tables) {
  tables.clear();
  // 28 bytes is the smallest image: magic 8, version and count 8, checksum 8 plus trailer 4.
  if (image.size() < 8 + 8 + 12) return false;
  if (image.compare(image.size() - 4, 4, kTrailer, 4) != 0) return false;
  // body is everything before the checksum and trailer, the span the checksum covers.
  const std::size_t body = image.size() - 12;
  uint64_t stored = 0;
  for (int i = 0; i < 8; ++i)
    stored |= uint64_t(static_cast<unsigned char>(image[body + static_cast<std::size_t>(i)])) << (8 * i);
  if (stored != fnv1a(image.data(), body)) return false;

  Reader r(image, body);
  const char* p;
  if (!r.take(8, p) || std::memcmp(p, kMagic, 8) != 0) return false;
  uint32_t version = 0, n = 0;
  if (!r.u32(version) || version != kVersion || !r.u32(n)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    JournalTable t;
    uint16_t len = 0;
    if (!r.u16(len) || !r.take(len, p)) return false;
    t.file_name.assign(p, len);
    uint32_t images = 0;
    if (!r.u32(t.header_length) || !r.u32(t.record_length) || !r.u32(t.old_count) ||
        !r.u32(images))
      return false;
    // The name must not contain '/', so the table it names lies in the journal's own directory.
    if (t.file_name.empty() || t.file_name.find('/') != std::string::npos || t.record_length == 0)
      return false;
    for (uint32_t k = 0; k < images; ++k) {
      uint32_t recno = 0;
      // An image may only name a record that existed before the save; records appended by the save
      // are removed by the truncate instead.
      if (!r.u32(recno) || recno == 0 || recno > t.old_count || !r.take(t.record_length, p))
        return false;
      t.images.emplace_back(recno, std::string(p, t.record_length));
    }
    tables.push_back(std::move(t));
  }
  // Bytes left over between the last table and the checksum also make the image invalid.
  return r.done();
}

void write_save_journal(const std::string& journal_host_path,
                        const std::vector<JournalTable>& tables) {
  const std::string image = encode_journal(tables);
  std::unique_ptr<platform::SeamFile> f =
      platform::file_seam().open(journal_host_path, platform::OpenMode::kCreate);
  f->write_at(0, image.data(), image.size());
  // The journal and its directory entry are synced before this returns, so it is on disk before
  // any table is written.
  f->sync();
  f.reset();
  sync_directory(dir_of(journal_host_path));
}

void remove_save_journal(const std::string& journal_host_path) {
  if (::unlink(journal_host_path.c_str()) != 0) {
    if (errno == ENOENT) return;
    throw platform::FileError("unlink", journal_host_path, errno);
  }
  sync_directory(dir_of(journal_host_path));
}

bool roll_back_interrupted_save(const std::string& options_dos_path) {
  const platform::ResolvedPath where =
      platform::resolve(fileset::base_path(options_dos_path) + "O5J");
  if (where.error != 0) return false;
  std::string image;
  if (!read_whole(where.host, image)) return false;
  std::vector<JournalTable> tables;
  if (!decode_journal(image, tables)) {
    // Cut off while it was being written: the tables were not touched yet.
    remove_save_journal(where.host);
    return false;
  }

  // All tables first: nothing is written unless every one of them can be
  // held exclusively and still has the layout the journal was made for.
  const std::string dir = dir_of(where.host);
  std::vector<std::unique_ptr<store::DbfTable>> open;
  for (const JournalTable& t : tables) {
    try {
      open.push_back(store::DbfTable::open(dir + "/" + t.file_name,
                                           store::DbfTable::Access::kExclusive, "USE"));
    } catch (const store::TableBusy&) {
      // A table held elsewhere stops the rollback with the journal kept, so the next opening tries
      // again.
      return false;
    }
    const store::DbfTable& d = *open.back();
    if (static_cast<uint32_t>(d.header_length()) != t.header_length ||
        static_cast<uint32_t>(d.record_length()) != t.record_length)
      return false;  // not the table the journal was written for: leave both alone
  }
  for (std::size_t i = 0; i < tables.size(); ++i) {
    store::DbfTable& d = *open[i];
    // Appended records go first; this also restores the count when the
    // header had not yet been written.  Running the whole rollback again
    // after a crash in here gives the same result.
    d.truncate(tables[i].old_count);
    for (const auto& [recno, bytes] : tables[i].images) d.write_record(recno, bytes.data());
    d.commit();
  }
  open.clear();
  // The journal is removed only after every table is committed; a crash before this point replays
  // the whole rollback next time.
  remove_save_journal(where.host);
  return true;
}

JournalTable describe_table(store::DbfTable& table) {
  JournalTable t;
  const std::string& p = table.path();
  const std::size_t slash = p.rfind('/');
  t.file_name = slash == std::string::npos ? p : p.substr(slash + 1);
  t.header_length = static_cast<uint32_t>(table.header_length());
  t.record_length = static_cast<uint32_t>(table.record_length());
  // The count at the time of the call becomes old_count, the length a rollback cuts the table back
  // to, so it must be taken before any record is appended.
  t.old_count = table.record_count();
  return t;
}

}  // namespace orvex::releve
