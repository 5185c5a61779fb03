#include "frame/area_rows.h"

#include "store/work_areas.h"

namespace orvex::frame {

std::vector<std::string> AreaRows::all_columns() {
  std::vector<std::string> names;
  for (const store::Field& f : area_.layout().fields) names.push_back(f.name);
  return names;
}

std::vector<int> AreaRows::prepare_columns(const std::vector<std::string>& expressions) {
  columns_.clear();
  std::vector<int> widths;
  for (const std::string& e : expressions) {
    const int index = area_.field_index(e);
    columns_.push_back(index);
    widths.push_back(area_.field(index).width);
  }
  return widths;
}

std::vector<std::string> AreaRows::row_texts() {
  std::vector<std::string> texts;
  texts.reserve(columns_.size());
  for (int index : columns_) texts.push_back(area_.get(index));
  return texts;
}

bool AreaRows::valid() {
  if (area_.eof()) return false;
  return !(area_.deleted() && area_.owner().deleted_hidden());
}

// Asked before every callback of the browse, so it must not walk the table:
// a visible current row answers at once, otherwise the first visible record
// is looked for and the pointer put back where it was.
bool AreaRows::empty() {
  if (valid()) return false;
  const Bookmark here = position();
  area_.go_top();
  const bool none = area_.eof();
  go_to(here);
  return none;
}

void AreaRows::go_top() { area_.go_top(); }
void AreaRows::go_bottom() { area_.go_bottom(); }

// The engine's skip runs off the end (EOF) or rests on the first record with
// BOF set; the browse wants a move that stops on the last or first row and
// says how far it got, so the steps are taken one at a time.
long AreaRows::skip(long n) {
  long moved = 0;
  if (n > 0) {
    while (moved < n) {
      const bool was_valid = valid();
      area_.skip(1);
      if (area_.eof()) {
        // Ran past the last row: back onto it, unless the walk started on a
        // row that is gone and nothing visible follows it.
        if (was_valid) area_.skip(-1);
        break;
      }
      ++moved;
    }
  } else {
    while (moved > n) {
      const bool from_end = area_.eof();
      const uint32_t before = area_.recno();
      area_.skip(-1);
      if (area_.bof() || (!from_end && area_.recno() == before)) break;
      --moved;
    }
  }
  return moved;
}

ui::RowSource::Bookmark AreaRows::position() {
  if (area_.eof()) return static_cast<Bookmark>(area_.record_count()) + 1;
  return area_.recno();
}

void AreaRows::go_to(Bookmark where) {
  area_.go_to(where > UINT32_MAX ? 0 : static_cast<uint32_t>(where));
}

}  // namespace orvex::frame
