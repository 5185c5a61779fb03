#pragma once
// The export menu and what it prepares for every format: the raw table of
// the included relevés with the build screen, the preparation menu (row
// order, species browse with exclusion), and the missing-code lookup.
#include <functional>
#include <string>

#include "export/raw_table.h"
#include "ui/browse.h"

namespace orvex::exports {

// The raw table of the current stay in the export menu (empty outside).
RawTable& raw_table();

// The export menu (list action X): builds the raw table, runs the
// preparation step, shows the menu until the user leaves it and returns to
// the drive and directory current on entry.  True: it ran.
bool O5EXPOR3();

// Builds the raw table from the open file set (relevé table in area 4,
// relevé data in area 7) with its build screen, then runs the preparation
// menu.  Leaves the raw table with the chosen order current.
void MAKEO5T();

// Reads the open file set into a raw table without any screen (the build of
// MAKEO5T).  `progress` (may be empty) is called after every relevé column
// with the builder's running counters and the column number (1-based).
RawTable read_raw_table(const RawTableHooks& hooks,
                        const std::function<void(const ExportCounters&, long column)>& progress = {});

// The build's hooks for the open file set: species codes through the
// missing-code lookup (the internal list's codes read once beforehand),
// user layer codes from the options table.
RawTableHooks file_set_hooks();

// The key handler of the species browse and of the Cornell header-field
// browse: Esc and Enter end, X toggles the current row's mark, U asks for
// the two constancy limits (species browse only).
int ANSTFUNC(int mode, int column);

// The species code for a name: the internal list's, else the shared list's
// (copied into the internal list), else the missing-code dialog's (stored
// in the internal list).
std::string SPCODEFUNC(const std::string& name);

// What ANSTFUNC acts on while a browse runs.
struct MarkTarget {
  std::function<void()> toggle;                       // X
  std::function<void(long at_least, long at_most)> limits;  // U; empty: no function
};
// Installs a target for the lifetime of the object.
class MarkTargetScope {
 public:
  explicit MarkTargetScope(MarkTarget target);
  ~MarkTargetScope();
  MarkTargetScope(const MarkTargetScope&) = delete;
  MarkTargetScope& operator=(const MarkTargetScope&) = delete;

 private:
  MarkTarget previous_;
};

// The raw table as a browse sees it: the rows in the table's current order,
// columns named by the field names (the relevé codes from field 9 on).
class RawTableRows : public ui::RowSource {
 public:
  explicit RawTableRows(RawTable& table) : table_(table) {}
  std::vector<std::string> all_columns() override;
  std::vector<int> prepare_columns(const std::vector<std::string>& expressions) override;
  std::vector<std::string> row_texts() override;
  bool empty() override { return table_.row_count() == 0; }
  bool valid() override { return pos_ < table_.row_count(); }
  void go_top() override { pos_ = 0; }
  void go_bottom() override { pos_ = table_.row_count() == 0 ? 0 : table_.row_count() - 1; }
  long skip(long n) override;
  Bookmark position() override { return pos_; }
  void go_to(Bookmark where) override { pos_ = static_cast<size_t>(where); }
  // The raw-table row under the current position.
  size_t current_row() const { return table_.rows_in_current_order()[pos_]; }
  // Position of a row in the current order.
  void go_to_row(size_t row);

 private:
  RawTable& table_;
  std::vector<int> fields_;
  size_t pos_ = 0;
};

// The menu items whose formats live in other modules: each runs its format
// and returns to the menu.  An empty slot does nothing.
struct ExportFormats {
  std::function<void()> releve_list_text;   // "Aufnahmenliste als Text-Datei ..."
  std::function<void()> species_list;       // "Liste aller vorkommenden Arten"
  std::function<void()> releve_titles;      // "Liste aller Aufnahmen (Überschriften)"
  std::function<void()> tab_espresso;       // "TAB, ESPRESSO"
  std::function<void()> predecessor;        // "ORVEX 4"
  std::function<void()> syntax;             // "SYN-TAX 5.0"
  std::function<void()> mulva;              // "MULVA5 Importformat"
  std::function<void()> vegi;               // "VEGI"
};
ExportFormats& export_formats();

}  // namespace orvex::exports
