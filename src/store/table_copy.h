#pragma once
// Copies between tables and plain text files.  Every copy goes through the
// visible records of the source in its controlling order (deleted ones are
// skipped while the deleted switch hides them) without moving the source's
// record pointer, and copies the fields of the same name; a field missing on
// one side stays blank.  A table or text file written here ends with byte 26
// after its last record or line and is cut off there.
#include <functional>
#include <string>

#include "store/work_areas.h"

namespace orvex::store {

// A source record as the append condition sees it.
class RecordView {
 public:
  RecordView(const RecordLayout& layout, const char* record) : layout_(layout), record_(record) {}
  const RecordLayout& layout() const { return layout_; }
  bool deleted() const { return record_[0] == '*'; }
  // Raw text of a field; throws UnknownField.
  std::string get(std::string_view name) const;
  double get_number(std::string_view name) const;

 private:
  const RecordLayout& layout_;
  const char* record_;
};

// COPY TO: a new table of the source's structure (an existing file is
// overwritten).
void copy_to_table(Area& source, const std::string& dos_name);
// COPY TO ... SDF: every field at its full width as stored, CR LF per line.
void copy_to_fixed_text(Area& source, const std::string& dos_name);
// COPY TO ... DELIMITED WITH <delimiter>: fields separated by ","; text
// fields between delimiters without trailing blanks; numbers and dates
// without leading blanks; CR LF per line.
void copy_to_delimited(Area& source, const std::string& dos_name, char delimiter = '"');

using AppendCondition = std::function<bool(const RecordView&)>;
// APPEND FROM <table> [FOR condition].
void append_from_table(Area& target, const std::string& dos_name,
                       const AppendCondition& condition = {});
// APPEND FROM ... SDF: each line fills the record from its first byte on.
void append_from_fixed_text(Area& target, const std::string& dos_name);
// APPEND FROM ... DELIMITED WITH <delimiter>.
void append_from_delimited(Area& target, const std::string& dos_name, char delimiter = '"');

}  // namespace orvex::store
