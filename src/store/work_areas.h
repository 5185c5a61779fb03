#pragma once
// Numbered work areas: each holds at most one open table with its attached
// index files (one of them, or none, the controlling order), its record
// pointer and the EOF/BOF/found state.  One area is selected at a time.
//
// Record pointer rules (the program relies on all of them):
// * the pointer is on a record number or at end-of-file; at end-of-file the
//   record number is count + 1 and every field reads blank;
// * BOF is set only by an attempt to move before the first visible record;
//   the pointer then rests on that first record (EOF too when there is none);
// * with deleted records hidden, every movement (top, bottom, skip, search,
//   scan) passes over them; goto by number reaches them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/dbf_table.h"
#include "store/errors.h"
#include "store/field.h"
#include "store/ordering.h"

namespace orvex::store {

class IndexFile;
struct RecordSource;
class KeyExpr;
class WorkAreas;

class Area {
 public:
  Area(WorkAreas& owner, int number);
  ~Area();
  Area(const Area&) = delete;
  Area& operator=(const Area&) = delete;

  int number() const { return number_; }
  WorkAreas& owner() const { return owner_; }
  bool used() const { return table_ != nullptr; }
  // The open table; throws DatabaseRequired when the area is empty.
  DbfTable& table(const char* operation = "USE") const;
  const RecordLayout& layout() const { return table().layout(); }
  const std::string& path() const { return table().path(); }

  // --- pointer state
  uint32_t recno() const { return recno_; }
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  bool found() const { return found_; }
  uint32_t record_count() const;
  bool deleted() const { return !eof_ && !record_.empty() && record_[0] == '*'; }

  // --- navigation (in the controlling order)
  void go_top();
  void go_bottom();
  void go_to(uint32_t recno);
  void skip(long n = 1);

  // --- searching
  // Soft search for a key beginning with `key` in the controlling order.
  bool seek(std::string_view key);
  // Search in a numeric ordering.
  bool seek_number(double value);
  using Predicate = std::function<bool(const Area&)>;
  // From the first record in the controlling order until pred holds.
  bool scan(const Predicate& pred);
  // From the current record (itself included).
  bool scan_rest(const Predicate& pred);
  // From the record after the current one (continuing a scan).
  bool scan_continue(const Predicate& pred);

  // --- fields of the current record
  int field_index(std::string_view name) const;  // throws UnknownField
  const Field& field(int index) const { return layout().fields[static_cast<std::size_t>(index)]; }
  // Raw field text as stored (blanks at end-of-file).
  std::string get(std::string_view name) const;
  std::string get(int index) const;
  // A numeric field's value (0 when blank).
  double get_number(std::string_view name) const;
  double get_number(int index) const;
  // The raw current record (deletion flag first).
  const std::string& record() const { return record_; }

  // Calls f with every visible record (raw bytes) in the controlling order,
  // without moving the record pointer; f returns false to stop.
  void for_each_visible(const std::function<bool(const char*)>& f) const;

  // --- changes (shared use: need the file lock or the record's lock)
  void append_blank();
  // Appends a record with these bytes (record_length(), deletion flag
  // first); it becomes the current record.
  void append(const std::string& record);
  // Character/date/other fields: cut or padded to the width.  A numeric
  // field given text takes the number the text starts with.
  void replace(std::string_view name, std::string_view text);
  void replace(int index, std::string_view text);
  // Numeric fields: right-aligned with the field's decimals; a number that
  // does not fit throws FieldNumericOverflow and the field keeps its value.
  // A character field receives the number's text.
  void replace(std::string_view name, double value);
  void replace(int index, double value);
  // Replaces several fields of the current record in one write.
  void replace_record(const std::string& new_record);
  void delete_record();
  void recall();
  void pack();  // exclusive use only
  void zap();   // exclusive use only

  // --- index files
  // Builds an index over all records into the file at host path `path`,
  // makes it the only attached index and the controlling order, goes top.
  void create_index(const std::string& key_text, const std::string& host_path);
  // Attaches index files (host paths); the first becomes controlling when
  // none was attached before.
  void open_indexes(const std::vector<std::string>& host_paths);
  void close_indexes();
  // 0 = record-number order.
  void set_order(int n);
  int order() const { return order_; }
  int index_count() const { return static_cast<int>(indexes_.size()); }
  // Host path of the n-th attached index file (1-based); empty when none.
  std::string index_path(int n) const;
  // Key text of the controlling order ("upper(ARTNAME)"); empty without one.
  std::string order_key_text() const;
  // Rebuilds every attached index from the table: in exclusive use, or in
  // shared use while no other program holds the table (the holder byte is
  // had alone for the rebuild).  Throws ExclusiveRequired otherwise.
  void reindex();
  // Throws IndexCorrupted unless every attached index holds exactly the
  // keys of the table's records as they are now.
  void verify_indexes() const;
  // The key of the controlling order for the current record (empty
  // without an order).
  std::string current_key() const;

  // --- locks (shared use)
  // The table's holder byte (see DbfTable::hold); false when refused.
  bool hold(DbfTable::Hold kind, int wait_ms = 0) { return table("HOLD").hold(kind, wait_ms); }
  bool lock_file();
  bool lock_record();
  void unlock();

  // --- closing
  void commit();
  void close();

 private:
  friend class WorkAreas;
  void open_table(std::unique_ptr<DbfTable> table);
  // Pointer on recno when it is visible (false: nothing changed).
  bool load_visible(uint32_t recno);
  void load(uint32_t recno);  // pointer on recno, record buffer filled
  // First visible record from p on (backwards when !forward) in the
  // controlling order / in record order; false when none (pointer kept).
  bool settle(Ordering::Position p, bool forward);
  bool settle_recno(uint32_t r, bool forward);
  void set_eof();
  const Ordering* ordering() const;
  const KeyExpr* control_key() const;
  bool step(bool forward);  // one visible step; false when none
  void require_write(const char* operation) const;
  void write_current(const std::string& new_record, const char* operation);
  RecordSource record_source() const;

  WorkAreas& owner_;
  int number_;
  std::unique_ptr<DbfTable> table_;
  std::vector<std::unique_ptr<IndexFile>> indexes_;
  int order_ = 0;
  uint32_t recno_ = 0;
  bool eof_ = true;
  bool bof_ = true;
  bool found_ = false;
  std::string record_;
  // Where the current record sits in the controlling ordering, kept from
  // the last movement so a skip needs no search; dropped by every change
  // of this area's indexes.
  Ordering::Position pos_{};
  bool pos_ok_ = false;
};

class WorkAreas {
 public:
  static constexpr int kAreas = 10;  // 1..9 used by the program, 10 spare

  WorkAreas();
  ~WorkAreas();
  WorkAreas(const WorkAreas&) = delete;
  WorkAreas& operator=(const WorkAreas&) = delete;

  // --- program-wide switches
  bool deleted_hidden() const { return deleted_hidden_; }
  void set_deleted_hidden(bool on) { deleted_hidden_ = on; }
  bool soft_seek() const { return soft_seek_; }
  void set_soft_seek(bool on) { soft_seek_ = on; }
  // Tables opened from now on are opened shared (true) or exclusive.
  bool shared_open() const { return shared_open_; }
  void set_shared_open(bool on) { shared_open_ = on; }
  // Set by an open that another workstation refused; cleared by every open.
  bool network_error() const { return network_error_; }

  // --- areas
  void select(int n);  // 1..kAreas
  int selected() const { return selected_; }
  Area& current() { return area(selected_); }
  Area& area(int n);
  Area& area(char letter);  // 'A'..'J' (case-insensitive)
  // The first empty area (as SELECT 0), 0 when all are used.
  int free_area() const;

  // --- opening (names are DOS names; ".DBF" added without extension)
  // Opens a table in the selected area, closing what was open there.
  // Returns false (and sets the network-error flag) when another open holds
  // the table; throws OpenError for a missing or damaged file.
  bool use(const std::string& dos_name);
  // -1 file missing (the selected area is left as it was), -2 refused by
  // another workstation (the area is empty), 1 opened.
  int dbuse(const std::string& dos_name);
  // Creates a table from field specs and opens it in the selected area.
  void create(const std::string& dos_name, const std::vector<FieldSpec>& fields);
  void create(const std::string& dos_name, const RecordLayout& layout);

  // INDEX ON in the selected area, the file given as DOS name.
  void create_index(const std::string& key_text, const std::string& dos_name);
  void open_indexes(const std::vector<std::string>& dos_names);

  // --- fields addressed as "NAME" (selected area) or "F->NAME"
  std::string get(std::string_view ref);
  double get_number(std::string_view ref);
  void replace(std::string_view ref, std::string_view text);
  void replace(std::string_view ref, double value);

  void commit_all();
  void close_all();

  // A table name as opened: ".DBF" added when the last step has no
  // extension.
  static std::string with_default_extension(const std::string& dos_name);

 private:
  std::pair<Area*, std::string_view> split_ref(std::string_view ref);

  std::vector<std::unique_ptr<Area>> areas_;
  int selected_ = 1;
  bool deleted_hidden_ = true;
  bool soft_seek_ = true;
  bool shared_open_ = false;
  bool network_error_ = false;
};

}  // namespace orvex::store
