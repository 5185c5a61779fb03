#pragma once
// A file seam that fails on purpose, for tests of full disks, failing syncs,
// torn writes and crashes in the middle of a save.  It wraps another seam
// (the host seam by default) and counts every write and sync made through
// any file it opened; when the count reaches the armed number the fault
// happens on that call.
#include <string>

#include "platform/file_seam.h"

namespace orvex::platform {

class FaultySeam final : public FileSeam {
 public:
  enum class Fault {
    kNone,
    kFailWrite,      // the N-th write throws FileError(err) and writes nothing
    kPartialWrite,   // the N-th write writes only `partial_bytes`, then throws
    kFailSync,       // the N-th sync throws FileError(err)
    kExitOnWrite,    // the N-th write writes `partial_bytes`, then _exit(exit_code)
    kExitOnSync,     // the N-th sync calls _exit(exit_code) without syncing
  };

  explicit FaultySeam(FileSeam& inner = host_file_seam()) : inner_(inner) {}

  // Arms a fault on the n-th (1-based) write or sync counted from now.
  // Only files whose host path contains `path_filter` count (empty: all).
  void arm(Fault fault, int n, int err = 28 /* ENOSPC */);
  void disarm() { fault_ = Fault::kNone; }
  void set_path_filter(std::string filter) { path_filter_ = std::move(filter); }
  void set_partial_bytes(std::size_t bytes) { partial_bytes_ = bytes; }
  void set_exit_code(int code) { exit_code_ = code; }
  // Once a fault fired, every later write and sync fails too (a disk that
  // stays full), until disarm().
  void set_sticky(bool sticky) { sticky_ = sticky; }

  int writes() const { return writes_; }
  int syncs() const { return syncs_; }
  bool fired() const { return fired_; }

  std::unique_ptr<SeamFile> open(const std::string& host_path, OpenMode mode) override;
  void rename_over(const std::string& from_host, const std::string& to_host) override {
    inner_.rename_over(from_host, to_host);
  }
  void remove(const std::string& host_path) override { inner_.remove(host_path); }

  // Called by the wrapped files.
  void on_write(SeamFile& file, std::uint64_t offset, const void* buf, std::size_t n);
  void on_sync(SeamFile& file);

 private:
  bool counts(const SeamFile& file) const;

  FileSeam& inner_;
  Fault fault_ = Fault::kNone;
  int target_ = 0;
  int err_ = 28;
  int writes_ = 0;
  int syncs_ = 0;
  bool fired_ = false;
  bool sticky_ = false;
  std::size_t partial_bytes_ = 0;
  int exit_code_ = 77;
  std::string path_filter_;
};

}  // namespace orvex::platform
