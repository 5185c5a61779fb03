#pragma once
// Changes to several records of several tables that reach the disk all or
// not at all.
//
//   store::Transaction tx("REPLACE");
//   tx.replace(data_area, recno, new_record);   // staged, nothing written yet
//   tx.append(data_area, record);
//   tx.commit();                                 // journal, writes, syncs
//
// Changes are staged first; commit() then writes the undo journal, syncs it
// (and its directory), makes the changes through the work areas (so their
// orderings follow), syncs every table and only then removes the journal.
// A commit that is cut off anywhere (a killed process, a full disk) leaves
// the journal behind, and the next time one of its tables is opened the
// store puts every table back as it was before the commit: the old images
// return, appended records are cut off, records a pack cut off come back.
// Nothing is rolled back unless every table can be held exclusively, so a
// transaction still running in another program is left alone.
//
// The journal lies beside the first table of the transaction, named after
// it with the extension "O5J" (SET.O5D -> SET.O5J).  It names its tables
// relative to itself, so a copied or moved file set carries its own journal
// and never reaches back to the original.  Before it rolls anything back the
// store proves that the tables are the ones the journal was written for:
// each table's header, a byte size between the sizes before and after the
// commit, and every touched record holding either its old image or the one
// the commit was about to write (or, torn in the middle of that write, each
// byte from one of the two).  A journal that fails the proof (tables
// restored from an older backup, a journal copied beside other tables) is
// renamed to SET.J01 (J02, ...) and reported through take_journal_notes();
// no table is changed.
//
// Tables of a transaction must be held exclusively or with the file lock.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvex::store {

class Area;
class DbfTable;

class Transaction {
 public:
  // `operation` names the command in error screens ("REPLACE", "DELETE"...).
  explicit Transaction(std::string operation = "REPLACE");
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // A whole record (deletion flag first, record_length() bytes).  The last
  // staged image of a record wins.
  void replace(Area& area, uint32_t recno, std::string record);
  // Marks the record deleted (its staged or stored image with '*').
  void remove(Area& area, uint32_t recno);
  // A new record at the end; returns the number it will have.
  uint32_t append(Area& area, std::string record);
  // Removes the deleted records of the area's table (and rebuilds its
  // orderings).  Must be the only change of that table in the transaction.
  void pack(Area& area);
  // The record as the commit will leave it (staged image or the stored one).
  std::string record(Area& area, uint32_t recno);
  bool empty() const { return ops_.empty(); }

  // Writes and syncs the journal, makes the changes, syncs the tables and
  // removes the journal.  A failure throws the engine's error (DiskFull,
  // WriteError) and leaves the journal for the next opening to play back.
  // Changes that leave every record as it was write nothing.
  void commit();

 private:
  struct Op;
  struct TableState;
  TableState& state_of(Area& area);

  std::string operation_;
  std::vector<std::unique_ptr<TableState>> tables_;
  std::vector<Op> ops_;
};

// A journal the store did not play back because it did not belong to the
// tables beside it.
struct JournalNote {
  std::string journal;       // host path it had
  std::string set_aside_as;  // host path it has now
  std::string reason;        // what did not match
};
// The notes gathered since the last call (the program shows them).
std::vector<JournalNote> take_journal_notes();

// Called by DbfTable::open before it opens `table_host_path`: plays back
// (or sets aside) a journal left beside it that names it.  Returns true
// when tables were rolled back.
bool recover_journal_for(const std::string& table_host_path);

// The journal of a transaction whose first table is `table_host_path`.
std::string journal_path_for(const std::string& table_host_path);

}  // namespace orvex::store
