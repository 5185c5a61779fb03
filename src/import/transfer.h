#pragma once
// The changes of one import, made all or not at all.  The transfer stages
// every new record first; commit() then makes them under the file set's
// undo journal, so that an import cut off anywhere leaves the file set as
// it was before (the next opening cuts the appended records off).
#include <cstdint>
#include <string>
#include <vector>

namespace orvex::store {
class Area;
}

namespace orvex::import {

class Transfer {
 public:
  // A new record at the end of the area's table; returns the number it
  // will have.
  uint32_t append(store::Area& area, std::string record);
  // Makes the staged changes; nothing when none is staged.
  void commit();
  std::size_t staged() const { return ops_.size(); }

 private:
  struct Op {
    store::Area* area;
    std::string record;
  };
  std::vector<Op> ops_;
  std::vector<std::pair<store::Area*, uint32_t>> counts_;
};

}  // namespace orvex::import
