#pragma once
// The undo journal of a relevé save.
//
// A save overwrites records of the relevé-data table in place, takes free
// lines, appends, and rewrites the relevé's row in the relevé table.  No
// order of those writes alone survives a crash half-way through, so before
// the first of them the save writes the journal <base>.O5J beside the file
// set: for each table it will touch, the table's file name, header and
// record length, its record count before the save and the old image of
// every record the save will overwrite.  The journal is synced (with its
// directory) before any table write and removed once every table is synced.
//
// A journal found when the file set is next opened means the save did not
// finish: the old images go back in place and the appended records are cut
// off, so the relevé has its old lines again and nothing else changed.  A
// journal that is cut short or damaged was never complete, and then no
// table write had happened yet: it is simply removed.
//
// File layout (little endian):
//   "ORVXSAVJ", u32 version (1), u32 number of tables, then per table:
//   u16 length + file name (no directory), u32 header length, u32 record
//   length, u32 record count before the save, u32 number of images, and
//   per image u32 record number + the record's bytes;
//   at the end u64 FNV-1a checksum of everything before it and "END.".
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvex::store {
class DbfTable;
}

namespace orvex::releve {

struct JournalTable {
  std::string file_name;  // beside the journal
  uint32_t header_length = 0;
  uint32_t record_length = 0;
  uint32_t old_count = 0;
  std::vector<std::pair<uint32_t, std::string>> images;  // record number, old bytes
};

// The description of `table` as it stands now (file name, header and
// record length, record count), without images.
JournalTable describe_table(store::DbfTable& table);

// The journal of the file set one of whose tables is at `table_host_path`:
// the same directory and base name, extension "O5J".
std::string journal_path_for_table(const std::string& table_host_path);

// The journal image (for tests) and its reading; read_journal returns false
// for anything incomplete or damaged.
std::string encode_journal(const std::vector<JournalTable>& tables);
bool decode_journal(const std::string& image, std::vector<JournalTable>& tables);

// Writes the journal and syncs it and its directory.
void write_save_journal(const std::string& journal_host_path,
                        const std::vector<JournalTable>& tables);
// Removes the journal (and syncs the directory).
void remove_save_journal(const std::string& journal_host_path);

// Called at the start of opening a file set (options table `options_dos_path`,
// no table of the set open in this program): undoes a save that did not
// finish.  True when old images were put back.  A table held by another
// program leaves the journal alone (that program may be saving right now).
bool roll_back_interrupted_save(const std::string& options_dos_path);

}  // namespace orvex::releve
