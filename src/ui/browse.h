#pragma once
// The table browse: rows of a row source shown in a window, one row and one
// column current, moved with the cursor keys; a callback sees every key the
// browse does not handle and is told when the table is empty or an end is
// hit.
//
// The browse knows nothing of tables: the program hands it a RowSource (for
// a work area, an adapter over the table engine) that walks the visible rows
// in their order and turns the column expressions into texts.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvex::ui {

// The rows a browse walks.  There is always a current position: on a row, or
// past the last one (then valid() is false).  Rows the source hides (deleted
// records) are never visited by go_top, go_bottom or skip.
class RowSource {
 public:
  using Bookmark = std::uint64_t;

  virtual ~RowSource() = default;

  // The column expressions meaning "every field, in table order".
  virtual std::vector<std::string> all_columns() = 0;
  // Makes the source ready to give the texts of these expressions; returns
  // each column's display width (a field's width, a value's length).
  virtual std::vector<int> prepare_columns(const std::vector<std::string>& expressions) = 0;
  // The texts (code page 437) of the prepared columns for the current row.
  virtual std::vector<std::string> row_texts() = 0;

  virtual bool empty() = 0;
  // True when the current position is a visible row.
  virtual bool valid() = 0;
  virtual void go_top() = 0;
  virtual void go_bottom() = 0;
  // Moves n visible rows forward (backward when negative), stopping on the
  // first or last row; returns the number of rows actually moved, signed.
  // From a hidden row (one deleted under the browse) the next or previous
  // visible row is one step away; from past the end, skip(-1) lands on the
  // last row.
  virtual long skip(long n) = 0;
  virtual Bookmark position() = 0;
  virtual void go_to(Bookmark where) = 0;
  // Re-reads whatever the source caches after the rows were changed.
  virtual void refresh() {}
};

// Modes the browse passes to its callback.
enum BrowseMode : int {
  kBrowseIdle = 0,       // all typed-ahead keys processed, about to wait
  kBrowseTopHit = 1,     // tried to move above the first row
  kBrowseBottomHit = 2,  // tried to move below the last row
  kBrowseEmpty = 3,      // the table has no visible row
  kBrowseKey = 4,        // a key the browse does not handle; see the last key
};

// What the callback answers.
enum BrowseAction : int {
  kBrowseEnd = 0,
  kBrowseContinue = 1,
  kBrowseRepaint = 2,  // re-read the rows and repaint, then go on
};

// (mode, current column 1-based) -> BrowseAction.  The callback runs with the
// source on the current row and the screen cursor on the current cell; it may
// move the row, change rows and draw elsewhere.
using BrowseCallback = std::function<int(int mode, int column)>;

struct BrowseOptions {
  // Column expressions; empty means all_columns() of the source.
  std::vector<std::string> columns;
  BrowseCallback callback;
  // Headings: absent shows the expressions themselves; a list shows its texts
  // (missing ones blank); an empty list shows no heading row.
  std::optional<std::vector<std::string>> headings;
  std::string heading_separator;  // drawn under the headings when not empty
  std::string column_separator = " ";
  std::string footing_separator;  // drawn on the window's last row when not empty
  // Where the highlight starts: the column (1-based) and the window row
  // (0-based) of the current row, as far as there are rows above it.
  int start_column = 1;
  int start_row = 0;
};

// Runs the browse in the rectangle top/left - bottom/right.  Starts on the
// source's current row (the last row when the position is past the end),
// shown on the first data row unless options.start_row says otherwise.  Without a callback Enter and Esc end it.  Hot keys bound
// while it waits run instead of being processed.
void browse(RowSource& source, int top, int left, int bottom, int right,
            const BrowseOptions& options = {});

// An in-memory row source for tests and small fixed lists: rows of column
// texts with a deleted flag; deleted rows are hidden.  Column expressions are
// the column names given at construction.
class VectorRowSource : public RowSource {
 public:
  struct Row {
    std::vector<std::string> cells;
    bool deleted = false;
  };

  VectorRowSource(std::vector<std::string> names, std::vector<Row> rows);

  std::vector<std::string> all_columns() override { return names_; }
  std::vector<int> prepare_columns(const std::vector<std::string>& expressions) override;
  std::vector<std::string> row_texts() override;
  bool empty() override;
  bool valid() override;
  void go_top() override;
  void go_bottom() override;
  long skip(long n) override;
  Bookmark position() override { return static_cast<Bookmark>(pos_); }
  void go_to(Bookmark where) override;

  // Direct access, as a program would change records under the browse.
  std::vector<Row>& rows() { return rows_; }
  // Index of the current row in rows(); rows().size() when past the end.
  size_t index() const { return pos_; }
  void set_index(size_t i) { pos_ = i; }

 private:
  std::vector<std::string> names_;
  std::vector<Row> rows_;
  std::vector<int> prepared_;  // column index per prepared expression, -1 unknown
  size_t pos_ = 0;
};

}  // namespace orvex::ui
