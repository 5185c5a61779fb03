#pragma once
// The raw table ("Rohtabelle"): the species-by-relevé table of the included
// relevés that every export format reads.  One row per species in each
// layer, one column per included relevé, with constancy, species numbers
// and two row orders.
//
// It is held in memory and sparse (a file set of 100,000 relevés would need
// more fields than a dBase header can describe), but keeps the meaning of
// the table it stands for:
//
//   field  name        type  meaning
//   1      STET        N 5   constancy: lines of included relevés naming the
//                            species in this layer
//   2      STR         C 1   stored layer letter A-J
//   3      STR1        C 1   the user's layer code for STR (blank: none)
//   4      SELEKTIERT  C 1   blank = row exported, "x" = row excluded
//   5      ARTNAME     C 50  species name
//   6      SPCODE1     C 8   species code
//   7      TEMPORD     N 5   species number among the rows with blank mark,
//                            in alphabetical order, from 1; 0 when excluded
//   8      TWINORD     N 5   TWINSPAN species order; 0 until an order import
//   9...   relevé      C 4   one per included relevé, named by its code, in
//                            the physical order of the relevé table
//
// Relevé columns are addressed by position (0-based column index, or field
// number 9 + index) and by relevé code.  A cell is the line's cover value,
// sociability and vitality, each without trailing blanks, joined and cut to
// four characters; blank where the relevé has no line for the row.  Beside
// the cells each column keeps its relevé's lines in line-number order (row
// and cover value), which is what the Cornell formats write: two lines of
// one species and layer both count and both are written, while the cell
// keeps the later one.
//
// Row orders:
//   1 alphabetical:          upper(ARTNAME padded to 50) + STR
//   2 by layer and constancy: STR, STET descending, upper(ARTNAME)
// Rows with equal keys keep the order in which they were created.  One of
// the two is current; a new table starts in order 2.
//
// The table is a value: built by RawTableBuilder (or build_raw_table from
// plain values), then read and changed by the export menu and the writers.
// Nothing here touches screens or work areas.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvex::exports {

// The export counters, set by the build and by each renumbering.
struct ExportCounters {
  long ANZAUFG = 0;  // relevés in the relevé table
  long ANZAUF = 0;   // included relevés = relevé columns
  long ANZAUFE = 0;  // excluded relevés
  long ANZART = 0;   // rows with blank exclusion mark
};

enum class RowOrder : int { kAlphabetical = 1, kLayerConstancy = 2 };

// One row: a species in one layer.
struct RawRow {
  long STET = 0;
  char STR = ' ';
  char STR1 = ' ';
  char SELEKTIERT = ' ';
  std::string ARTNAME;   // as stored, trailing blanks removed, at most 50
  std::string SPCODE1;   // eight characters
  long TEMPORD = 0;
  long TWINORD = 0;

  bool excluded() const { return SELEKTIERT != ' '; }
};

// A line of an included relevé as the raw table keeps it.
struct RawEntry {
  uint32_t row = 0;   // index into rows()
  char deck[4]{};     // the line's cover value DECK, blank padded
  std::string_view cover() const { return {deck, 4}; }
};

class RawTable {
 public:
  static constexpr int kFixedFields = 8;
  static constexpr int kCellWidth = 4;
  static constexpr int kNameWidth = 50;
  static constexpr int kCodeWidth = 8;

  RawTable() = default;

  // ---- counters and rows
  const ExportCounters& counters() const { return counters_; }
  size_t row_count() const { return rows_.size(); }
  const RawRow& row(size_t r) const { return rows_[r]; }
  const std::vector<RawRow>& rows() const { return rows_; }

  // ---- relevé columns
  size_t column_count() const { return columns_.size(); }
  const std::string& column_code(size_t col) const { return columns_[col].code; }
  // The column of a relevé code (regardless of case), -1 when none.
  long column_of(std::string_view code) const;
  // The cell of row r in column col: four characters, blanks when empty.
  std::string_view cell(size_t r, size_t col) const;
  // The relevé's lines in line-number order.
  std::span<const RawEntry> entries(size_t col) const;
  // Lines of all relevés together.
  size_t entries_total() const { return entries_.size(); }
  // The non-blank cells of a column, ascending by row: (row, cell).
  struct ColumnCell {
    uint32_t row = 0;
    char text[4]{};
  };
  std::span<const ColumnCell> column_cells(size_t col) const;

  // ---- the field layout
  int field_count() const { return kFixedFields + static_cast<int>(columns_.size()); }
  // Field 1..field_count(): name, type ('C' or 'N'), width.
  std::string field_name(int field) const;
  char field_type(int field) const;
  int field_width(int field) const;
  // A field's text as the table would store it: numbers right-aligned,
  // characters padded to the width.
  std::string field_text(size_t r, int field) const;
  // Field number of a name (fixed field or relevé code), 0 when none.
  int field_of(std::string_view name) const;

  // ---- orders
  const std::vector<uint32_t>& order(RowOrder o) const {
    return o == RowOrder::kAlphabetical ? order1_ : order2_;
  }
  RowOrder current_order() const { return current_; }
  void set_current_order(RowOrder o) { current_ = o; }
  const std::vector<uint32_t>& rows_in_current_order() const { return order(current_); }

  // ---- labels
  // The eight-character species label of the Cornell files: SPCODE1's first
  // seven characters, then its eighth for the herb layer F, else STR1.
  std::string species_label(size_t r) const;

  // ---- changes
  void set_excluded(size_t r, bool excluded);
  void toggle_excluded(size_t r);
  // Marks every row whose STET >= at_least or STET <= at_most; no mark is
  // removed.  Returns the number of rows newly marked.
  size_t exclude_by_constancy(long at_least, long at_most);
  // TEMPORD 1, 2, ... over the rows with blank mark in alphabetical order,
  // 0 for the others; ANZART = their number.
  void renumber();
  void set_twinord(size_t r, long value) { rows_[r].TWINORD = value; }

  // The rows with blank mark in alphabetical order (species number order).
  std::vector<uint32_t> exported_rows() const;

 private:
  friend class RawTableBuilder;
  struct Column {
    std::string code;
    uint32_t first_entry = 0, entry_count = 0;
    uint32_t first_cell = 0, cell_count = 0;
  };
  void sort_orders();

  ExportCounters counters_;
  std::vector<RawRow> rows_;
  std::vector<Column> columns_;
  std::vector<RawEntry> entries_;
  std::vector<ColumnCell> cells_;
  std::unordered_map<std::string, uint32_t> column_index_;  // upper code -> column
  std::vector<uint32_t> order1_, order2_;
  RowOrder current_ = RowOrder::kLayerConstancy;
};

// What the build asks of the file set.
struct RawTableHooks {
  // The species code for a name (the missing-code lookup); called once per
  // new row, in the order the rows are created.
  std::function<std::string(const std::string& name)> species_code;
  // The user's layer code of an internal letter (blank when none).
  std::function<char(char letter)> user_layer;
};

// Builds the table step by step, as the export menu walks the file set:
// first every relevé of the relevé table in physical order, then the lines
// of the included relevés, column by column, each relevé's lines in
// line-number order.
class RawTableBuilder {
 public:
  explicit RawTableBuilder(RawTableHooks hooks);

  // One relevé of the relevé table; returns its column, or -1 when it is
  // excluded (then it only counts in ANZAUFE).
  long add_releve(std::string_view code, bool excluded);
  // One line of the included relevé in column `col`.  Columns must come in
  // ascending order.  The lines of a column are taken in together: they
  // find or create their rows when the column ends (end_column(), the
  // first line of a later column, or finish()).
  void add_line(size_t col, std::string_view name, char str, std::string_view deck,
                std::string_view soz, std::string_view vit);
  // Ends the open column: its lines find or create their rows.
  void end_column();
  // Room for this many relevés and lines (the build knows them beforehand).
  void reserve_releves(size_t releves);
  void reserve_lines(size_t lines);
  // Running counters (ANZART counts the rows of the ended columns).
  const ExportCounters& counters() const { return table_.counters_; }
  // Renumbers, builds both orders, selects order 2 and hands the table out.
  RawTable finish();

 private:
  RawTableHooks hooks_;
  RawTable table_;
  // Rows found by upper(name)+STR: an open-addressing table keyed by two
  // independent hashes of the key (96 bits), so a lookup touches one slot.
  struct Slot {
    uint64_t hash = 0;
    uint32_t check = 0;
    uint32_t row = UINT32_MAX;
  };
  uint32_t find_or_add(uint64_t hash, uint32_t check, bool& added);
  std::vector<Slot> slots_;
  size_t slot_rows_ = 0;
  std::vector<uint32_t> stet_;  // STET per row while building
  long open_col_ = -1;
  // The lines of the open column, hashed as they come (their slots are
  // fetched meanwhile) and resolved together when the column ends.
  struct PendingLine {
    uint64_t hash = 0;
    uint32_t check = 0;
    char str = ' ';
    uint8_t name_len = 0;
    char deck[4]{};
    char cell[4]{};
    char name[RawTable::kNameWidth]{};  // as stored, trailing blanks removed
  };
  std::vector<PendingLine> lines_;
  std::vector<uint32_t> line_rows_;  // their rows
  std::vector<RawTable::ColumnCell> pending_;  // cells of the open column
};

// The cell text of a line: cover, sociability and vitality, each without
// trailing blanks, joined and cut to four characters.
std::string join_cell(std::string_view deck, std::string_view soz, std::string_view vit);

// The same build from plain values (tests, the command-line export).
struct LineValues {
  std::string name;
  char str = 'F';
  std::string deck, soz, vit;
};
struct ReleveValues {
  std::string code;
  bool excluded = false;
  std::vector<LineValues> lines;  // in line-number order
};
RawTable build_raw_table(const std::vector<ReleveValues>& releves, const RawTableHooks& hooks);

}  // namespace orvex::exports
