#pragma once
// The browse's view of a work area: the visible records of the table in the
// area's controlling order, columns named by the table's field names.  Every
// browse of the program over a table goes through this adapter, so it moves
// the area's own record pointer: when the browse calls back, the area is on
// the current row, as the key handlers expect.
#include <string>
#include <vector>

#include "ui/browse.h"

namespace orvex::store {
class Area;
}

namespace orvex::frame {

class AreaRows : public ui::RowSource {
 public:
  explicit AreaRows(store::Area& area) : area_(area) {}

  // Field names in table order.
  std::vector<std::string> all_columns() override;
  // Field names, case-insensitive; an unknown name throws the engine's
  // UnknownField.  Widths are the field widths.
  std::vector<int> prepare_columns(const std::vector<std::string>& expressions) override;
  // Field texts as stored (numbers right-aligned as in the file).
  std::vector<std::string> row_texts() override;

  bool empty() override;
  bool valid() override;
  void go_top() override;
  void go_bottom() override;
  long skip(long n) override;
  // The record number; past the end it is record count + 1.
  Bookmark position() override;
  void go_to(Bookmark where) override;

  store::Area& area() { return area_; }

 private:
  store::Area& area_;
  std::vector<int> columns_;  // field index per prepared expression
};

}  // namespace orvex::frame
