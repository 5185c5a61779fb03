#include "ui/browse.h"

#include <algorithm>

#include "ui/hot_keys.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/screen_services.h"

namespace orvex::ui {

namespace {

// A separator text drawn across a whole row: the part between its first and
// last character marks the column gaps ("═╤═" puts ╤ between columns), the
// last character fills under the columns.  One or two characters simply fill.
struct SeparatorRow {
  char fill = ' ';
  std::string junction;
  explicit SeparatorRow(const std::string& s) {
    if (s.empty()) return;
    fill = s.back();
    if (s.size() >= 3) junction = s.substr(1, s.size() - 2);
  }
  std::string gap(int width) const {
    std::string g = junction.substr(0, std::min<size_t>(junction.size(), width));
    g.resize(width, fill);
    return g;
  }
};

class Browser {
 public:
  Browser(RowSource& src, int top, int left, int bottom, int right, const BrowseOptions& opt)
      : src_(src), opt_(opt), left_(left), width_(std::max(1, right - left + 1)) {
    exprs_ = opt.columns.empty() ? src.all_columns() : opt.columns;
    widths_ = src.prepare_columns(exprs_);
    widths_.resize(exprs_.size(), 0);

    if (!opt.headings) {
      headings_ = exprs_;
      show_headings_ = true;
    } else if (!opt.headings->empty()) {
      headings_ = *opt.headings;
      show_headings_ = true;
    }
    headings_.resize(exprs_.size());
    if (show_headings_)
      for (size_t i = 0; i < exprs_.size(); ++i)
        widths_[i] = std::max(widths_[i], static_cast<int>(headings_[i].size()));

    int row = top;
    if (show_headings_) heading_row_ = row++;
    if (!opt.heading_separator.empty()) head_sep_row_ = row++;
    int last = bottom;
    if (!opt.footing_separator.empty()) foot_sep_row_ = last--;
    data_top_ = row;
    data_rows_ = std::max(1, last - row + 1);
    sep_ = opt.column_separator;
    cur_col_ = std::max(0, opt.start_column - 1);  // clamped when the columns are fitted
    cur_row_ = std::clamp(opt.start_row, 0, data_rows_ - 1);
  }

  int columns() const { return static_cast<int>(exprs_.size()); }
  int column() const { return cur_col_ + 1; }

  // Brings the position onto a visible row after the rows or the pointer
  // changed under the browse: a hidden row gives way to the next one, the end
  // of the table to the last row.
  void settle() {
    src_.refresh();
    if (src_.empty()) return;
    if (!src_.valid()) src_.skip(1);
    if (!src_.valid()) src_.go_bottom();
  }

  void paint() {
    fit_columns();
    draw_frame_rows();
    if (src_.empty()) {
      for (int r = 0; r < data_rows_; ++r) draw_blank(data_top_ + r);
      place_cursor();
      return;
    }
    const RowSource::Bookmark here = src_.position();
    // The window's first row is cur_row_ rows above the current one; fewer
    // rows above move the current row up.
    cur_row_ = static_cast<int>(-src_.skip(-cur_row_));
    for (int r = 0; r < data_rows_; ++r) {
      if (r > 0 && src_.skip(1) != 1) {
        for (; r < data_rows_; ++r) draw_blank(data_top_ + r);
        break;
      }
      draw_row(data_top_ + r, src_.row_texts(), r == cur_row_);
    }
    src_.go_to(here);
    place_cursor();
  }

  // The cursor marks the current cell; callbacks read its row to learn where
  // the current row stands on the screen.
  void place_cursor() {
    if (src_.empty())
      set_cursor(data_top_, left_);
    else
      set_cursor(data_top_ + cur_row_, cell_x(cur_col_));
  }

  // Row movements; false when the move hit the top or bottom.
  bool up() {
    if (src_.skip(-1) == 0) return false;
    if (cur_row_ > 0) --cur_row_;
    return true;
  }
  bool down() {
    if (src_.skip(1) == 0) return false;
    if (cur_row_ < data_rows_ - 1) ++cur_row_;
    return true;
  }
  bool page_down() {
    const long moved = src_.skip(data_rows_);
    if (moved == 0) return false;
    // A short page ends on the last row: show it at the bottom.
    if (moved < data_rows_) cur_row_ = data_rows_ - 1;
    return true;
  }
  bool page_up() {
    const long moved = -src_.skip(-data_rows_);
    if (moved == 0) return false;
    if (moved < data_rows_) cur_row_ = 0;
    return true;
  }
  void first_row() {
    src_.go_top();
    cur_row_ = 0;
  }
  void last_row() {
    src_.go_bottom();
    cur_row_ = data_rows_ - 1;
  }

  // Column movements.
  void left() { cur_col_ = std::max(0, cur_col_ - 1); }
  void right() { cur_col_ = std::min(columns() - 1, cur_col_ + 1); }
  void home() { cur_col_ = first_col_; }
  void end() { cur_col_ = last_full_column(); }
  void first_column() { cur_col_ = first_col_ = 0; }
  void last_column() { cur_col_ = columns() - 1; }
  void pan_left() {
    if (first_col_ == 0) return;
    --first_col_;
    cur_col_ = std::min(cur_col_, last_full_column());
  }
  void pan_right() {
    if (last_full_column() >= columns() - 1) return;  // nothing more on the right
    ++first_col_;
    cur_col_ = std::max(cur_col_, first_col_);
  }

 private:
  // Screen column of column i when the view starts at first_col_ (may lie
  // beyond the window).
  int cell_x(int i) const {
    int x = left_;
    for (int c = first_col_; c < i; ++c) x += widths_[c] + static_cast<int>(sep_.size());
    return x;
  }
  int right_edge() const { return left_ + width_; }
  bool fully_visible(int i) const { return cell_x(i) + widths_[i] <= right_edge(); }
  int last_full_column() const {
    int last = first_col_;
    for (int i = first_col_ + 1; i < columns() && fully_visible(i); ++i) last = i;
    return last;
  }

  // A column wider than the window can never be seen whole; it counts as in
  // view once it starts inside the window, so the narrow list of the panel
  // views keeps its mark column beside the cut title.
  bool in_view(int i) const {
    return fully_visible(i) || (widths_[i] > width_ && cell_x(i) < right_edge());
  }

  // Scrolls the columns so that the current one is in view.
  void fit_columns() {
    if (columns() == 0) return;
    cur_col_ = std::clamp(cur_col_, 0, columns() - 1);
    first_col_ = std::clamp(first_col_, 0, cur_col_);
    while (first_col_ < cur_col_ && !in_view(cur_col_)) ++first_col_;
  }

  void put_clipped(int row, int x, const std::string& text, uint8_t attr) {
    if (x >= right_edge()) return;
    write_at_attr(row, x, text.substr(0, right_edge() - x), attr);
  }

  void draw_cells(int row, const std::vector<std::string>& texts, int highlight_col) {
    const uint8_t std_attr = standard_attr();
    int x = left_;
    for (int i = first_col_; i < columns() && x < right_edge(); ++i) {
      if (i > first_col_) {
        put_clipped(row, x, sep_, std_attr);
        x += static_cast<int>(sep_.size());
      }
      std::string cell = i < static_cast<int>(texts.size()) ? texts[i] : std::string();
      cell.resize(widths_[i], ' ');
      put_clipped(row, x, cell, i == highlight_col ? enhanced_attr() : std_attr);
      x += widths_[i];
    }
    if (x < right_edge()) write_at_attr(row, x, std::string(right_edge() - x, ' '), std_attr);
  }

  void draw_row(int row, const std::vector<std::string>& texts, bool current) {
    draw_cells(row, texts, current ? cur_col_ : -1);
  }
  void draw_blank(int row) { write_at(row, left_, std::string(width_, ' ')); }

  void draw_separator(int row, const std::string& text) {
    const SeparatorRow sep(text);
    std::string line;
    for (int i = first_col_; i < columns() && static_cast<int>(line.size()) < width_; ++i) {
      if (i > first_col_) line += sep.gap(static_cast<int>(sep_.size()));
      line.append(widths_[i], sep.fill);
    }
    line.resize(width_, sep.fill);
    write_at(row, left_, line);
  }

  void draw_frame_rows() {
    if (heading_row_ >= 0) draw_cells(heading_row_, headings_, -1);
    if (head_sep_row_ >= 0) draw_separator(head_sep_row_, opt_.heading_separator);
    if (foot_sep_row_ >= 0) draw_separator(foot_sep_row_, opt_.footing_separator);
  }

  RowSource& src_;
  const BrowseOptions& opt_;
  int left_, width_;
  std::vector<std::string> exprs_;
  std::vector<int> widths_;
  std::vector<std::string> headings_;
  bool show_headings_ = false;
  std::string sep_;
  int heading_row_ = -1, head_sep_row_ = -1, foot_sep_row_ = -1;
  int data_top_ = 0, data_rows_ = 1;
  int cur_row_ = 0;    // current row within the data rows
  int cur_col_ = 0;    // current column, 0-based
  int first_col_ = 0;  // first column in view
};

}  // namespace

void browse(RowSource& source, int top, int left, int bottom, int right,
            const BrowseOptions& options) {
  Browser b(source, top, left, bottom, right, options);
  Keyboard& kb = keyboard();
  const BrowseCallback& callback = options.callback;

  // Runs the callback and applies its answer; false when the browse ends.
  // A callback that moved the pointer gets the same treatment as one that
  // asked for a repaint: the window must follow the new current row.
  auto call = [&](int mode) {
    for (;;) {
      const bool was_empty = source.empty();
      const RowSource::Bookmark before = source.position();
      // An earlier call may have drawn elsewhere and left the cursor there.
      b.place_cursor();
      const int action = callback(mode, b.column());
      if (action == kBrowseEnd) return false;
      // An empty table stays as the callback drew it (its message).
      const bool lost_row = !source.valid() && !(was_empty && source.empty());
      if (action == kBrowseRepaint || source.position() != before || lost_row) {
        b.settle();
        b.paint();
        // The callback removed the last row: say so at once, as on entry.
        if (!was_empty && source.empty()) {
          mode = kBrowseEmpty;
          continue;
        }
      }
      return true;
    }
  };

  b.settle();
  b.paint();
  bool idle_due = true;
  if (callback && source.empty()) {
    // An empty table is reported at once, before any typed-ahead key.
    if (!call(kBrowseEmpty)) return;
    idle_due = false;
  }

  for (;;) {
    if (callback && idle_due && kb.peek() == 0) {
      idle_due = false;
      if (!call(source.empty() ? kBrowseEmpty : kBrowseIdle)) return;
      continue;  // the callback may have stuffed keys
    }
    const int k = kb.wait();
    idle_due = true;
    if (hot_keys().dispatch(k)) continue;

    int hit = -1;
    bool moved = true;
    if (source.empty()) {
      moved = false;
      switch (k) {
        case key::kUp: case key::kDown: case key::kPgUp: case key::kPgDn:
        case key::kCtrlPgUp: case key::kCtrlPgDn: case key::kLeft: case key::kRight:
        case key::kHome: case key::kEnd: case key::kCtrlLeft: case key::kCtrlRight:
        case key::kCtrlHome: case key::kCtrlEnd:
          break;
        default:
          hit = kBrowseKey;
      }
    } else {
      switch (k) {
        case key::kUp: if (!b.up()) hit = kBrowseTopHit; break;
        case key::kDown: if (!b.down()) hit = kBrowseBottomHit; break;
        case key::kPgUp: if (!b.page_up()) hit = kBrowseTopHit; break;
        case key::kPgDn: if (!b.page_down()) hit = kBrowseBottomHit; break;
        case key::kCtrlPgUp: b.first_row(); break;
        case key::kCtrlPgDn: b.last_row(); break;
        case key::kLeft: b.left(); break;
        case key::kRight: b.right(); break;
        case key::kHome: b.home(); break;
        case key::kEnd: b.end(); break;
        case key::kCtrlLeft: b.pan_left(); break;
        case key::kCtrlRight: b.pan_right(); break;
        case key::kCtrlHome: b.first_column(); break;
        case key::kCtrlEnd: b.last_column(); break;
        default:
          moved = false;
          hit = kBrowseKey;
      }
    }
    if (moved) b.paint();

    if (hit < 0) continue;
    if (!callback) {
      if (hit == kBrowseKey && (k == key::kEnter || k == key::kEsc)) return;
      continue;
    }
    if (!call(hit)) return;
  }
}

// ---- VectorRowSource ---------------------------------------------------------

VectorRowSource::VectorRowSource(std::vector<std::string> names, std::vector<Row> rows)
    : names_(std::move(names)), rows_(std::move(rows)) {
  go_top();
}

std::vector<int> VectorRowSource::prepare_columns(const std::vector<std::string>& expressions) {
  prepared_.clear();
  std::vector<int> widths;
  for (const std::string& e : expressions) {
    int index = -1;
    for (size_t i = 0; i < names_.size(); ++i)
      if (names_[i] == e) index = static_cast<int>(i);
    prepared_.push_back(index);
    int w = 0;
    if (index >= 0)
      for (const Row& r : rows_)
        if (static_cast<size_t>(index) < r.cells.size())
          w = std::max(w, static_cast<int>(r.cells[index].size()));
    widths.push_back(w);
  }
  return widths;
}

std::vector<std::string> VectorRowSource::row_texts() {
  std::vector<std::string> out;
  for (int index : prepared_) {
    if (index >= 0 && pos_ < rows_.size() && static_cast<size_t>(index) < rows_[pos_].cells.size())
      out.push_back(rows_[pos_].cells[index]);
    else
      out.emplace_back();
  }
  return out;
}

bool VectorRowSource::empty() {
  return std::none_of(rows_.begin(), rows_.end(), [](const Row& r) { return !r.deleted; });
}

bool VectorRowSource::valid() { return pos_ < rows_.size() && !rows_[pos_].deleted; }

void VectorRowSource::go_top() {
  pos_ = 0;
  while (pos_ < rows_.size() && rows_[pos_].deleted) ++pos_;
}

void VectorRowSource::go_bottom() {
  pos_ = rows_.size();
  for (size_t i = rows_.size(); i-- > 0;)
    if (!rows_[i].deleted) {
      pos_ = i;
      break;
    }
}

long VectorRowSource::skip(long n) {
  long moved = 0;
  if (n > 0) {
    // From a hidden row the first visible row after it is one step away.
    while (moved < n) {
      size_t i = pos_ + 1;
      if (pos_ >= rows_.size()) break;
      while (i < rows_.size() && rows_[i].deleted) ++i;
      if (i >= rows_.size()) {
        if (!valid()) pos_ = rows_.size();  // a hidden last row: past the end
        break;
      }
      pos_ = i;
      ++moved;
    }
  } else {
    while (moved > n) {
      size_t i = pos_;
      while (i > 0 && rows_[i - 1].deleted) --i;
      if (i == 0) break;
      pos_ = i - 1;
      --moved;
    }
  }
  return moved;
}

void VectorRowSource::go_to(Bookmark where) {
  pos_ = std::min(static_cast<size_t>(where), rows_.size());
}

}  // namespace orvex::ui
