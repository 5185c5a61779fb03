#pragma once
// Failures of the table engine.  Each carries the description text the
// error screens show ("open error", "index file corrupted", ...) and the
// operation that failed ("USE", "INDEX ON", "REPLACE", ...).  The one
// refusal handed back to callers instead of thrown is a table that another
// workstation holds (see WorkAreas::use / dbuse).
#include <stdexcept>
#include <string>

namespace orvex::store {

class StoreError : public std::runtime_error {
 public:
  StoreError(std::string description, std::string operation, std::string detail = {})
      : std::runtime_error(description + (operation.empty() ? "" : " (" + operation + ")") +
                           (detail.empty() ? "" : ": " + detail)),
        description_(std::move(description)),
        operation_(std::move(operation)),
        detail_(std::move(detail)) {}
  // The system's own text, e.g. "lock required".
  const std::string& description() const { return description_; }
  // The command that failed, e.g. "USE".
  const std::string& operation() const { return operation_; }
  // Free text for logs and tests (file name, field name); not shown on screen.
  const std::string& detail() const { return detail_; }

 private:
  std::string description_;
  std::string operation_;
  std::string detail_;
};

// A table, index or other file could not be opened or created.  Carries the
// DOS error code (2 file not found, 3 path not found, 4 too many open files,
// 5 access denied, 13 invalid data for a damaged table header).
class OpenError : public StoreError {
 public:
  OpenError(std::string operation, std::string file_name, int dos_code)
      : StoreError("open error", std::move(operation), file_name),
        file_name_(std::move(file_name)),
        dos_code_(dos_code) {}
  const std::string& file_name() const { return file_name_; }
  int dos_code() const { return dos_code_; }

 private:
  std::string file_name_;
  int dos_code_;
};

// Table-operation failures; the description is fixed per kind.
class DbError : public StoreError {
 public:
  using StoreError::StoreError;
};

class DatabaseRequired : public DbError {
 public:
  explicit DatabaseRequired(std::string operation)
      : DbError("database required", std::move(operation)) {}
};

class LockRequired : public DbError {
 public:
  explicit LockRequired(std::string operation, std::string detail = {})
      : DbError("lock required", std::move(operation), std::move(detail)) {}
};

class ExclusiveRequired : public DbError {
 public:
  explicit ExclusiveRequired(std::string operation, std::string detail = {})
      : DbError("exclusive required", std::move(operation), std::move(detail)) {}
};

class FieldNumericOverflow : public DbError {
 public:
  explicit FieldNumericOverflow(std::string operation, std::string detail = {})
      : DbError("field numeric overflow", std::move(operation), std::move(detail)) {}
};

class IndexCorrupted : public DbError {
 public:
  explicit IndexCorrupted(std::string operation, std::string detail = {},
                          std::string index_path = {})
      : DbError("index file corrupted", std::move(operation), std::move(detail)),
        index_path_(std::move(index_path)) {}
  // Host path of the damaged index file, when known.
  const std::string& index_path() const { return index_path_; }

 private:
  std::string index_path_;
};

class ZeroLengthKey : public DbError {
 public:
  explicit ZeroLengthKey(std::string operation, std::string detail = {})
      : DbError("zero length index key", std::move(operation), std::move(detail)) {}
};

// A write or sync failed because the disk is full.
class DiskFull : public DbError {
 public:
  explicit DiskFull(std::string operation, std::string detail = {})
      : DbError("disk full", std::move(operation), std::move(detail)) {}
};

// Any other failed read, write or sync of an open file (the errno text is in
// detail()).
class WriteError : public DbError {
 public:
  WriteError(std::string operation, std::string detail, int dos_code)
      : DbError("write error", std::move(operation), std::move(detail)), dos_code_(dos_code) {}
  int dos_code() const { return dos_code_; }

 private:
  int dos_code_;
};

// A field name that the table does not have (an undefined identifier for the
// error screens).
class UnknownField : public StoreError {
 public:
  UnknownField(std::string operation, std::string name)
      : StoreError("undefined identifier", std::move(operation), std::move(name)) {}
};

// Rethrows a platform::FileError raised by a read/write/sync as the engine's
// failure: ENOSPC/EDQUOT become DiskFull, everything else WriteError.
[[noreturn]] void rethrow_io_error(const std::string& operation);

}  // namespace orvex::store
