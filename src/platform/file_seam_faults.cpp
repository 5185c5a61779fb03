/*
 * Wraps another seam to inject failures. Files it opens are FaultyFile objects: reads, sizes,
 * truncation and locks pass straight through, while each write and sync goes to the owning
 * FaultySeam. The seam counts writes and syncs on paths that pass the filter, with renames and
 * removals counted as writes. When the armed count is reached it throws, writes a prefix and then
 * throws, or ends the process with _exit. fired_ lets a fault happen once per arm(); with sticky_
 * set, every later counted call fails too.
 */
#include "platform/file_seam_faults.h"

#include <unistd.h>

#include <algorithm>

namespace orvex::platform {

namespace {

class FaultyFile final : public SeamFile {
 public:
  // seam_ is a reference, so the FaultySeam must outlive every file it opened.
  FaultyFile(FaultySeam& seam, std::unique_ptr<SeamFile> inner)
      : seam_(seam), inner_(std::move(inner)) {}

  const std::string& path() const override { return inner_->path(); }
  std::size_t read_at(std::uint64_t offset, void* buf, std::size_t n) override {
    return inner_->read_at(offset, buf, n);
  }
  void write_at(std::uint64_t offset, const void* buf, std::size_t n) override {
    seam_.on_write(*inner_, offset, buf, n);
  }
  void sync() override { seam_.on_sync(*inner_); }
  std::uint64_t size() override { return inner_->size(); }
  void truncate(std::uint64_t size) override { inner_->truncate(size); }
  bool try_lock(std::uint64_t offset, std::uint64_t length, LockKind kind) override {
    return inner_->try_lock(offset, length, kind);
  }
  void unlock(std::uint64_t offset, std::uint64_t length) override {
    inner_->unlock(offset, length);
  }

 private:
  FaultySeam& seam_;
  std::unique_ptr<SeamFile> inner_;
};

}  // namespace

// Counters restart, so n counts from this call: arm(kFailSync, 2) fails the second counted sync
// after it. Writes and syncs keep separate counts, but both are compared against target_.
void FaultySeam::arm(Fault fault, int n, int err) {
  fault_ = fault;
  target_ = n;
  err_ = err;
  writes_ = 0;
  syncs_ = 0;
  fired_ = false;
}

std::unique_ptr<SeamFile> FaultySeam::open(const std::string& host_path, OpenMode mode) {
  return std::make_unique<FaultyFile>(*this, inner_.open(host_path, mode));
}

bool FaultySeam::counts(const std::string& path) const {
  // A plain substring match on the host path; an empty filter counts every path.
  return path_filter_.empty() || path.find(path_filter_) != std::string::npos;
}

void FaultySeam::count_write(const std::string& path, const char* operation) {
  if (!counts(path)) return;
  ++writes_;
  if (fired_ && sticky_ && fault_ != Fault::kNone) throw FileError(operation, path, err_);
  const bool hit = !fired_ && writes_ == target_;
  // Renames and unlinks write no data, so a partial-write fault acts here like a plain failure,
  // and an exit-on-write fault ends the process before the operation.
  switch (hit ? fault_ : Fault::kNone) {
    case Fault::kFailWrite:
    case Fault::kPartialWrite:
      fired_ = true;
      throw FileError(operation, path, err_);
    case Fault::kExitOnWrite:
      ::_exit(exit_code_);
    default:
      break;
  }
}

bool FaultySeam::remove(const std::string& host_path) {
  // A removal is a point to be killed at, but it frees space: a disk that
  // stays full still lets a file go.
  if (!(fired_ && sticky_)) count_write(host_path, "unlink");
  // The host removal; its directory sync comes back here and is counted.
  return FileSeam::remove(host_path);
}

void FaultySeam::rename(const std::string& from, const std::string& to) {
  count_write(from, "rename");
  FileSeam::rename(from, to);
}

void FaultySeam::sync_directory(const std::string& dir) {
  if (counts(dir)) {
    ++syncs_;
    if (fired_ && sticky_ && fault_ != Fault::kNone) throw FileError("fsync", dir, err_);
    // Directory syncs share syncs_ with file syncs, so the target counts both kinds in call order.
    const bool hit = !fired_ && syncs_ == target_;
    switch (hit ? fault_ : Fault::kNone) {
      case Fault::kFailSync:
        fired_ = true;
        throw FileError("fsync", dir, err_);
      case Fault::kExitOnSync:
        ::_exit(exit_code_);
      default:
        break;
    }
  }
  inner_.sync_directory(dir);
}

void FaultySeam::on_write(SeamFile& file, std::uint64_t offset, const void* buf,
                          std::size_t n) {
  // Files outside the filter write straight through and leave the counters alone.
  if (!counts(file.path())) return file.write_at(offset, buf, n);
  ++writes_;
  if (fired_ && sticky_ && fault_ != Fault::kNone) throw FileError("write", file.path(), err_);
  bool hit = !fired_ && writes_ == target_;
  switch (hit ? fault_ : Fault::kNone) {
    case Fault::kFailWrite:
      fired_ = true;
      throw FileError("write", file.path(), err_);
    case Fault::kPartialWrite:
      fired_ = true;
      // Torn write: only the first partial_bytes_ bytes reach the file, or all of them if n is
      // smaller. With n 4096 and partial 100, 100 bytes are written before the throw.
      file.write_at(offset, buf, std::min(n, partial_bytes_));
      throw FileError("write", file.path(), err_);
    case Fault::kExitOnWrite:
      // _exit runs no destructors and no atexit handlers, so files are left as a process crash
      // would leave them.
      file.write_at(offset, buf, std::min(n, partial_bytes_));
      ::_exit(exit_code_);
    default:
      file.write_at(offset, buf, n);
  }
}

void FaultySeam::on_sync(SeamFile& file) {
  if (!counts(file.path())) return file.sync();
  ++syncs_;
  if (fired_ && sticky_ && fault_ != Fault::kNone) throw FileError("sync", file.path(), err_);
  bool hit = !fired_ && syncs_ == target_;
  switch (hit ? fault_ : Fault::kNone) {
    case Fault::kFailSync:
      fired_ = true;
      throw FileError("sync", file.path(), err_);
    case Fault::kExitOnSync:
      ::_exit(exit_code_);
    default:
      // A sync that is not the armed one passes through to the wrapped file.
      file.sync();
  }
}

}  // namespace orvex::platform
