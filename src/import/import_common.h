#pragma once
// What the import screens share: the file lists of the current directory,
// the source tables, the codes of the open file set, record images built
// field by field, and the one all-or-nothing commit every transfer ends in.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "import/import_codes.h"
#include "store/dbf_table.h"

namespace orvex::store {
class Area;
}

namespace orvex::import {

// The Enter symbol of the key legends (characters 17 and 217).
inline constexpr const char* kEnterSymbol = "\x11\xD9";

// Names of the current directory matching any of the patterns, each name
// once, sorted by name.
std::vector<std::string> directory_names(const std::vector<std::string>& patterns);

// "Datei <name> konnte nicht geöffnet werden" on a cleared screen, then a
// key.
void cannot_open(const std::string& name);

// One key; true for "j" or "J".
bool key_says_yes();

// The relevé codes of the open file set (visible records of area 4).
ExistingCodes existing_codes();

// A table of the current directory read record by record.  When the program
// has the same file open in one of its work areas (the open file set chosen
// as its own source), that table is read instead of opening the file a
// second time, which the exclusive use would refuse.
class SourceTable {
 public:
  // Throws the engine's OpenError when the file cannot be opened.
  explicit SourceTable(const std::string& dos_name);
  store::DbfTable& table() { return *table_; }
  const store::RecordLayout& layout() const { return table_->layout(); }
  // The visible (not deleted) records in physical order.
  void scan(const std::function<void(uint32_t, const char*)>& f);

 private:
  std::unique_ptr<store::DbfTable> owned_;
  store::DbfTable* table_ = nullptr;
};

// The work area holding the file at `host_path`, or nullptr.
store::Area* area_holding(const std::string& host_path);

// Record images built field by field in a table's layout.
class RecordImage {
 public:
  explicit RecordImage(const store::RecordLayout& layout);
  // Text cut or padded to the field; a numeric field gets the number the
  // text starts with (blank text leaves it blank).
  RecordImage& text(std::string_view field, std::string_view value);
  // A number right-aligned in a numeric field (asterisks when it does not
  // fit), its text in a character field.
  RecordImage& number(std::string_view field, double value);
  const std::string& bytes() const { return rec_; }
  std::string take() { return std::move(rec_); }
  void reset();

 private:
  const store::RecordLayout& layout_;
  std::string blank_;
  std::string rec_;
};

// Copies the fields of one layout into the fields of the same name of
// another, converting as an append from a table does: texts cut or padded,
// numbers re-formatted for a numeric field of another width, a number's
// digits into a character field.
class FieldCopier {
 public:
  FieldCopier(const store::RecordLayout& from, const store::RecordLayout& to);
  // A record of `to` (blank apart from the copied fields, not deleted).
  std::string copy(const char* from_record) const;

 private:
  struct Pair {
    int from;
    int to;
    bool raw;  // same type and width: the bytes as they stand
  };
  const store::RecordLayout& from_;
  const store::RecordLayout& to_;
  std::vector<Pair> pairs_;
  std::string blank_;
};

// Writes `value` into field f of a record image.
void put_text(std::string& rec, const store::Field& f, std::string_view value);
void put_number(std::string& rec, const store::Field& f, double value);

}  // namespace orvex::import

namespace orvex::import {

// Opens `name` in the scratch area 8 as DBUSE does; a file that is missing,
// held by another program or no dBase table at all gets cannot_open() and
// false.
bool open_in_scratch(const std::string& name);

}  // namespace orvex::import
