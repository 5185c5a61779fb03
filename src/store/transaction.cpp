/*
 * Groups record changes to one or more tables so they reach disk together, and repairs tables left
 * half-written. Transaction stages replace, append and pack calls in one TableState per table and
 * in ops_, without touching any file. commit writes a journal of old and new record images beside
 * the first table, applies ops_ in call order through the work areas, commits every area and then
 * removes the journal. recover_journal_for takes a table's path and, if a leftover journal names
 * that table, checks that every table in it is in a state a commit could have left. If so, it
 * rolls them back to the old images; if not, the journal is renamed aside and noted for
 * take_journal_notes.
 */
#include "store/transaction.h"

#include <algorithm>
#include <cerrno>

#include "platform/cp437.h"
#include "platform/file_seam.h"
#include "store/dbf_table.h"
#include "store/errors.h"
#include "store/journal.h"
#include "store/work_areas.h"

namespace orvex::store {

namespace {

constexpr const char* kJournalExtension = "O5J";

// A list of set-aside journals shared across the process; it grows in set_aside and is emptied by
// take_journal_notes.
std::vector<JournalNote>& notes() {
  static std::vector<JournalNote> n;
  return n;
}

std::string file_of(const std::string& host_path) {
  const std::size_t slash = host_path.rfind('/');
  return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

// Same directory and the same file name compared case-insensitively, so paths that differ only in
// letter case name one file.
bool same_file_name(const std::string& a, const std::string& b) {
  return platform::host_dir_of_path(a) == platform::host_dir_of_path(b) &&
         cp437::iequals(file_of(a), file_of(b));
}

// Returns false only for a missing file; any other open error propagates to the caller.
bool read_whole(const std::string& host_path, std::string& out) {
  std::unique_ptr<platform::SeamFile> f;
  try {
    f = platform::file_seam().open(host_path, platform::OpenMode::kRead);
  } catch (const platform::FileError& e) {
    if (e.err() == ENOENT) return false;
    throw;
  }
  const uint64_t size = f->size();
  out.assign(static_cast<std::size_t>(size), '\0');
  // An empty file is not read at all.
  const std::size_t n = size == 0 ? 0 : f->read_at(0, out.data(), out.size());
  out.resize(n);
  return true;
}

// The first free name SET.J01 .. SET.J99 beside the journal.
std::string set_aside_name(const std::string& journal_path) {
  const std::size_t dot = journal_path.rfind('.');
  const std::string stem = journal_path.substr(0, dot);
  std::string candidate;
  for (int i = 1; i <= 99; ++i) {
    // Example: journal /d/A.O5J gives /d/A.J01, then /d/A.J02 and so on.
    candidate = stem + ".J" + char('0' + i / 10) + char('0' + i % 10);
    if (!platform::file_seam().exists(candidate)) return candidate;
  }
  return candidate;  // all taken: the last one is replaced
}

void set_aside(const std::string& journal_path, const std::string& reason) {
  const std::string to = set_aside_name(journal_path);
  // The journal is renamed, not deleted, so its images stay available, and the note records where
  // it went and why.
  platform::file_seam().rename(journal_path, to);
  notes().push_back({journal_path, to, reason});
}

// Whether a record holds its old image, its new one, or (torn in the
// middle of its write) each byte from one of them.
bool old_or_new(const std::string& bytes, const journal::Image& im) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Every byte must match the same byte of the old or the new image. A record with only a new
    // image, such as an append, must match that image exactly.
    const bool from_old = im.has_old && bytes[i] == im.old_image[i];
    const bool from_new = im.has_new && bytes[i] == im.new_image[i];
    if (!from_old && !from_new) return false;
  }
  return true;
}

// Whether `table` is in a state the journal's commit could have left it in;
// empty when it is, otherwise what does not match.
std::string check_proofs(DbfTable& table, const journal::Table& t) {
  // The records are read as the file holds them, past the header's count
  // too (appends counted only at the commit's end).
  const std::unique_ptr<platform::SeamFile> file =
      platform::file_seam().open(table.path(), platform::OpenMode::kRead);
  platform::SeamFile& raw = *file;
  // Header length, record length and a hash of the header bytes must all match the journal before
  // any record is compared.
  if (static_cast<uint32_t>(table.header_length()) != t.header_length ||
      static_cast<uint32_t>(table.record_length()) != t.record_length ||
      journal::header_hash(table.header_bytes()) != t.header_hash)
    return t.name + ": Tabellenkopf";
  const uint64_t header = t.header_length;
  const uint64_t len = t.record_length;
  // Expected file size after the commit: the header, new_count records and the end byte. Example:
  // a header of 130 with 3 records of 50 gives 281.
  const uint64_t new_size = header + uint64_t{t.new_count} * len + 1;
  const uint64_t size = table.file_size();
  // One byte less: the end byte not yet written after a cut.
  if (size + 1 < std::min(t.old_size, new_size) || size > std::max(t.old_size, new_size))
    return t.name + ": Dateigr\x94\xE1" "e";
  for (const journal::Image& im : t.images) {
    const uint64_t offset = header + uint64_t{im.recno - 1} * len;
    if (offset + len > size) {
      // Not (wholly) there: only an appended record not yet written or one
      // the commit cut off may be missing.
      if (im.has_old && im.has_new) return t.name + ": Satz " + std::to_string(im.recno);
      continue;
    }
    std::string bytes(static_cast<std::size_t>(len), '\0');
    // A short read fails the proof just as a byte from neither image does.
    if (raw.read_at(offset, bytes.data(), bytes.size()) != bytes.size() || !old_or_new(bytes, im))
      return t.name + ": Satz " + std::to_string(im.recno);
  }
  return {};
}

}  // namespace

// ------------------------------------------------------------ transaction

struct Transaction::Op {
  // The kind of change, its table and, for replace and append, the record number; pack uses 0.
  enum class Kind { kReplace, kAppend, kPack } kind;
  TableState* table;
  uint32_t recno;
};

// old_count is taken when the table is first touched. Replaced existing records are keyed by
// number in staged, and pending appends are held in order, numbered from old_count + 1.
struct Transaction::TableState {
  Area* area = nullptr;
  DbfTable* table = nullptr;
  uint32_t old_count = 0;
  std::map<uint32_t, std::string> staged;  // existing records: final image
  std::vector<std::string> appends;
  bool pack = false;
};

Transaction::Transaction(std::string operation) : operation_(std::move(operation)) {}
Transaction::~Transaction() = default;

// Areas are matched by their table, so two areas on one DbfTable share one state.
Transaction::TableState& Transaction::state_of(Area& area) {
  DbfTable& t = area.table(operation_.c_str());
  for (auto& s : tables_)
    if (s->table == &t) return *s;
  // On a shared table, a file lock must already be held before the first change.
  if (t.shared() && !t.file_locked()) throw LockRequired(operation_, t.path());
  auto s = std::make_unique<TableState>();
  s->area = &area;
  s->table = &t;
  s->old_count = t.record_count();
  tables_.push_back(std::move(s));
  return *tables_.back();
}

void Transaction::replace(Area& area, uint32_t recno, std::string record) {
  TableState& s = state_of(area);
  if (s.pack) throw DbError("pack is the only change of its table", operation_, s.table->path());
  if (record.size() != static_cast<std::size_t>(s.table->record_length()))
    throw DbError("record length", operation_);
  // Replacing a record appended in this transaction rewrites the pending append and adds no op.
  // Example: with old_count 10 and two appends, recno 12 replaces appends[1].
  if (recno > s.old_count && recno - s.old_count <= s.appends.size()) {
    s.appends[recno - s.old_count - 1] = std::move(record);
    return;
  }
  if (recno < 1 || recno > s.old_count) throw DbError("record out of range", operation_);
  // A second replace of the same record keeps only the last image, and each op later writes that
  // final image.
  s.staged[recno] = std::move(record);
  ops_.push_back({Op::Kind::kReplace, &s, recno});
}

void Transaction::remove(Area& area, uint32_t recno) {
  // Reads the staged or stored image, so a deletion keeps earlier staged changes.
  std::string r = record(area, recno);
  r[0] = '*';
  replace(area, recno, std::move(r));
}

uint32_t Transaction::append(Area& area, std::string record) {
  TableState& s = state_of(area);
  if (s.pack) throw DbError("pack is the only change of its table", operation_, s.table->path());
  if (record.size() != static_cast<std::size_t>(s.table->record_length()))
    throw DbError("record length", operation_);
  s.appends.push_back(std::move(record));
  const uint32_t recno = s.old_count + static_cast<uint32_t>(s.appends.size());
  ops_.push_back({Op::Kind::kAppend, &s, recno});
  return recno;
}

void Transaction::pack(Area& area) {
  TableState& s = state_of(area);
  // Pack needs an exclusive table and must be the table's only change; a repeated pack adds
  // nothing.
  if (s.table->shared()) throw ExclusiveRequired("PACK", s.table->path());
  if (!s.staged.empty() || !s.appends.empty())
    throw DbError("pack is the only change of its table", operation_, s.table->path());
  if (s.pack) return;
  s.pack = true;
  ops_.push_back({Op::Kind::kPack, &s, 0});
}

// Gives the record as the transaction would leave it: a staged image first, then a pending append,
// then the stored record.
std::string Transaction::record(Area& area, uint32_t recno) {
  TableState& s = state_of(area);
  if (auto it = s.staged.find(recno); it != s.staged.end()) return it->second;
  if (recno > s.old_count && recno - s.old_count <= s.appends.size())
    return s.appends[recno - s.old_count - 1];
  if (recno < 1 || recno > s.old_count) throw DbError("record out of range", operation_);
  return std::string(s.table->record(recno), static_cast<std::size_t>(s.table->record_length()));
}

void Transaction::commit() {
  if (ops_.empty()) return;
  // The journal lies beside the first table touched and takes its name from that table.
  const std::string journal_path = journal_path_for(tables_.front()->table->path());

  // 1. The journal: old images and what each record will hold.
  std::vector<journal::Table> jt;
  std::vector<uint32_t> unchanged;  // per table state: records left as they are
  for (auto& sp : tables_) {
    TableState& s = *sp;
    DbfTable& table = *s.table;
    const std::size_t len = static_cast<std::size_t>(table.record_length());
    journal::Table t;
    // An empty relative name means the table is not in the journal's directory.
    t.name = journal::relative_name(journal_path, table.path());
    if (t.name.empty())
      throw DbError("tables of one transaction lie in one directory", operation_, table.path());
    t.header_length = static_cast<uint32_t>(table.header_length());
    t.record_length = static_cast<uint32_t>(table.record_length());
    t.header_hash = journal::header_hash(table.header_bytes());
    t.old_count = table.record_count();
    t.old_size = table.file_size();
    if (s.pack) {
      uint32_t first_deleted = 0;
      std::vector<std::string> tail;  // the kept records from first_deleted on
      // Finds the first deleted record and collects every kept record after it. Records before it
      // do not move and need no image.
      table.scan(1, [&](uint32_t recno, const char* rec) {
        if (rec[0] == '*') {
          if (!first_deleted) first_deleted = recno;
        } else if (first_deleted) {
          tail.emplace_back(rec, len);
        }
        return true;
      });
      if (!first_deleted) {
        s.pack = false;  // nothing to remove
        continue;
      }
      // Example: 10 records, record 4 the first deleted, and 2 more deleted among records 5 to 10.
      // That leaves 4 kept, so new_count is 3 + 4 = 7; records 4 to 7 get new images and records 8
      // to 10 get only old ones.
      t.new_count = first_deleted - 1 + static_cast<uint32_t>(tail.size());
      for (uint32_t r = first_deleted; r <= t.old_count; ++r) {
        journal::Image im;
        im.recno = r;
        im.has_old = true;
        im.old_image.assign(table.record(r), len);
        if (r - first_deleted < tail.size()) {
          im.has_new = true;
          im.new_image = std::move(tail[r - first_deleted]);
        }
        t.images.push_back(std::move(im));
      }
    } else {
      t.new_count = t.old_count + static_cast<uint32_t>(s.appends.size());
      for (auto it = s.staged.begin(); it != s.staged.end();) {
        std::string old(table.record(it->first), len);
        if (old == it->second) {
          it = s.staged.erase(it);  // written as it is: no write at all
          continue;
        }
        journal::Image im;
        im.recno = it->first;
        im.has_old = true;
        im.old_image = std::move(old);
        im.has_new = true;
        im.new_image = it->second;
        t.images.push_back(std::move(im));
        ++it;
      }
      for (std::size_t k = 0; k < s.appends.size(); ++k) {
        journal::Image im;
        im.recno = t.old_count + static_cast<uint32_t>(k + 1);
        im.has_new = true;
        im.new_image = s.appends[k];
        t.images.push_back(std::move(im));
      }
    }
    // A table whose every staged image equals its stored one gets no journal entry.
    if (!t.images.empty()) jt.push_back(std::move(t));
  }
  // Nothing would change on disk, so no journal is written.
  if (jt.empty()) {
    ops_.clear();
    return;
  }

  platform::FileSeam& seam = platform::file_seam();
  try {
    const std::string image = journal::encode(jt);
    std::unique_ptr<platform::SeamFile> f;
    try {
      // kCreateNew makes the journal double as a lock: an existing one means another commit on
      // this set is running.
      f = seam.open(journal_path, platform::OpenMode::kCreateNew);
    } catch (const platform::FileError& e) {
      // Another transaction of this set is running (another workstation).
      if (e.err() == EEXIST) throw TableBusy(operation_, journal_path);
      throw;
    }
    try {
      f->write_at(0, image.data(), image.size());
      // The journal is synced to disk and its directory synced before any table write, so a crash
      // after this point finds it.
      f->sync();
      f.reset();
      seam.sync_directory(platform::host_dir_of_path(journal_path));
    } catch (const platform::FileError&) {
      // No table was touched: a journal cut short is only in the way.
      f.reset();
      try {
        seam.remove(journal_path);
      } catch (const platform::FileError&) {
      }
      throw;
    }
  } catch (const platform::FileError&) {
    rethrow_io_error(operation_);
  }

  // 2. The changes, through the work areas so that their orderings follow.
  for (const Op& op : ops_) {
    TableState& s = *op.table;
    Area& a = *s.area;
    switch (op.kind) {
      case Op::Kind::kReplace: {
        auto it = s.staged.find(op.recno);
        // Also skips replaces whose staged image was dropped above for matching the stored record.
        if (it == s.staged.end()) break;  // unchanged
        a.go_to(op.recno);
        a.replace_record(it->second);
        break;
      }
      case Op::Kind::kAppend:
        a.append(s.appends[op.recno - s.old_count - 1]);
        break;
      case Op::Kind::kPack:
        // A pack found to have nothing to remove was switched off above.
        if (s.pack) a.pack();
        break;
    }
  }
  ops_.clear();

  // 3. Everything on disk; only then is the journal no longer needed.
  for (auto& s : tables_) s->area->commit();
  try {
    // The journal is removed only after every area's commit has returned.
    seam.remove(journal_path);
  } catch (const platform::FileError&) {
    rethrow_io_error("COMMIT");
  }
  tables_.clear();
}

// ------------------------------------------------------------ recovery

std::vector<JournalNote> take_journal_notes() {
  std::vector<JournalNote> out;
  out.swap(notes());
  return out;
}

std::string journal_path_for(const std::string& table_host_path) {
  const std::string name = file_of(table_host_path);
  const std::size_t dot = name.rfind('.');
  const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  return platform::host_dir_of_path(table_host_path) + "/" + base + "." + kJournalExtension;
}

bool recover_journal_for(const std::string& table_host_path) {
  // The tables opened below come through here too.
  static bool recovering = false;
  // Opening tables during recovery calls back into this function; the flag stops that nested call.
  if (recovering) return false;
  platform::FileSeam& seam = platform::file_seam();
  const std::string journal_path = journal_path_for(table_host_path);
  if (!seam.exists(journal_path)) return false;
  struct Guard {
    Guard() { recovering = true; }
    ~Guard() { recovering = false; }
  } guard;

  std::string image;
  try {
    if (!read_whole(journal_path, image)) return false;
  } catch (const platform::FileError&) {
    return false;  // unreadable now: left for a later opening
  }
  std::vector<journal::Table> tables;
  try {
    // A journal that does not decode is removed outright, since it was cut off while being written
    // and no table was touched yet.
    if (!journal::decode(image, tables)) {
      // Cut off while it was being written: no table was touched yet.
      seam.remove(journal_path);
      return false;
    }
  } catch (const platform::FileError&) {
    return false;
  }
  // The journal is acted on only if it names the table being opened.
  const bool names_it = std::any_of(tables.begin(), tables.end(), [&](const journal::Table& t) {
    return same_file_name(journal::resolve_name(journal_path, t.name), table_host_path);
  });
  if (!names_it) return false;

  // Every table held alone and proven before anything is written.
  std::vector<std::unique_ptr<DbfTable>> open;
  std::string mismatch;
  for (const journal::Table& t : tables) {
    const std::string path = journal::resolve_name(journal_path, t.name);
    if (!seam.exists(path)) {
      mismatch = t.name + ": fehlt";
      break;
    }
    try {
      // Every table is held exclusively before any write. A busy table leaves the journal for a
      // later opening.
      open.push_back(DbfTable::open(path, DbfTable::Access::kExclusive, "USE"));
    } catch (const TableBusy&) {
      return false;  // perhaps still being written by its owner
    } catch (const OpenError&) {
      mismatch = t.name + ": nicht lesbar";
      break;
    }
    try {
      mismatch = check_proofs(*open.back(), t);
    } catch (const platform::FileError&) {
      mismatch = t.name + ": nicht lesbar";
    } catch (const StoreError&) {
      mismatch = t.name + ": nicht lesbar";
    }
    if (!mismatch.empty()) break;
  }
  try {
    if (!mismatch.empty()) {
      // The tables are closed before the journal is renamed aside.
      open.clear();
      set_aside(journal_path, mismatch);
      return false;
    }
    for (std::size_t i = 0; i < tables.size(); ++i) {
      std::vector<std::pair<uint32_t, std::string>> images;
      for (const journal::Image& im : tables[i].images)
        if (im.has_old) images.emplace_back(im.recno, im.old_image);
      // Restores the old count and writes back every old image. Appended records have no old image
      // and are dropped by the count.
      open[i]->roll_back(tables[i].old_count, images);
    }
    open.clear();
    // Removed only after every roll-back has completed.
    seam.remove(journal_path);
  } catch (const platform::FileError&) {
    rethrow_io_error("USE");
  }
  return true;
}

}  // namespace orvex::store
