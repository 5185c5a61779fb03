#include "import/transfer.h"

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

void Transfer::commit() {
  for (Op& op : ops_) op.area->append(op.record);
  for (auto& c : counts_) c.first->commit();
  ops_.clear();
  counts_.clear();
}

}  // namespace orvex::import
