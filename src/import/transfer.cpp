#include "import/transfer.h"

#include "platform/file_seam.h"
#include "releve/save_journal.h"
#include "store/errors.h"
#include "store/work_areas.h"

namespace orvex::import {

uint32_t Transfer::append(store::Area& area, std::string record) {
  uint32_t* count = nullptr;
  for (auto& c : counts_)
    if (c.first == &area) count = &c.second;
  if (!count) {
    counts_.emplace_back(&area, area.record_count());
    count = &counts_.back().second;
  }
  ops_.push_back({&area, std::move(record)});
  return ++*count;
}

// The undo journal of the file set (the one a relevé save writes) holds the
// record count of every table the transfer appends to; it is on disk before
// the first append and removed once every table is synced.  An import cut
// off in between is undone by the next opening of the file set, which cuts
// the tables back to those counts.
void Transfer::commit() {
  if (ops_.empty()) return;
  std::vector<releve::JournalTable> tables;
  for (auto& c : counts_) tables.push_back(releve::describe_table(c.first->table()));
  const std::string journal = releve::journal_path_for_table(counts_.front().first->path());
  try {
    releve::write_save_journal(journal, tables);
  } catch (const platform::FileError&) {
    store::rethrow_io_error("APPEND");
  }
  for (Op& op : ops_) op.area->append(op.record);
  for (auto& c : counts_) c.first->commit();
  try {
    releve::remove_save_journal(journal);
  } catch (const platform::FileError&) {
    store::rethrow_io_error("COMMIT");
  }
  ops_.clear();
  counts_.clear();
}

}  // namespace orvex::import
