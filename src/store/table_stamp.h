#pragma once
// How far an open table has been written to: its number among the tables
// opened in this process and the writes made through it so far.  A view kept
// beside a table (such as a word index of its names) is current while the
// table's stamp is the one it was built from.
#include <cstdint>

namespace orvex::store {

class DbfTable;

struct TableStamp {
  uint64_t serial = 0;
  uint64_t changes = 0;
  bool operator==(const TableStamp&) const = default;
};

TableStamp table_stamp(const DbfTable& table);

}  // namespace orvex::store
