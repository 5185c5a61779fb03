#pragma once
// A file set opened for a batch run: the same tables in the same work areas,
// with the same exclusive opening (and so the same locks) and the same format
// checks as the file-set dialogue, but without a screen and without writing
// anything into the set: no index is built, the internal species list is
// not recounted, the shared species list gets no in-use mark.  Only a save
// that was cut off is undone first, as every opening does, so that the
// export never reads half of a save.
#include <iosfwd>
#include <string>

namespace orvex::cli {

class BatchFileSet {
 public:
  // Opens the set whose options table is the host file `host_path`.  Throws
  // Failure: kExitInUse when another program holds one of its tables or its
  // shared species list, kExitFailed when a table is missing, damaged or not
  // one of a file set.  Notes (an undone save, a header-definition table of
  // an older format) go to `err`.
  BatchFileSet(const std::string& host_path, std::ostream& err);
  // Closes every table.
  ~BatchFileSet();
  BatchFileSet(const BatchFileSet&) = delete;
  BatchFileSet& operator=(const BatchFileSet&) = delete;

  // The options table as the program names it (DOS spelling).
  const std::string& dos_path() const { return dos_path_; }

 private:
  void open(const std::string& host_path, std::ostream& err);

  std::string dos_path_;
};

}  // namespace orvex::cli
