#pragma once
// The one seam for all file I/O of the table engine and the index files.
//
// Everything that can fail on a real disk (short writes, a full disk, a
// failing sync, a lock held by another workstation, a crash in the middle of
// a save) goes through this interface, so tests can replace it with a seam
// that fails on purpose (see file_seam_faults.h) and then check that the
// files are still readable.
//
// Locks are open-file-description locks: they belong to the open file, not
// to the process, so closing some other descriptor of the same file in this
// process does not silently drop them, and two opens of one file inside one
// process conflict exactly like two workstations do.
#include <cstdint>
#include <memory>
#include <string>

namespace orvex::platform {

// A failed file operation.  `err` is the errno value; the DOS code for the
// error screens comes from dos_error_from_errno(err).
class FileError : public std::exception {
 public:
  FileError(std::string operation, std::string path, int err);
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& operation() const { return operation_; }
  const std::string& path() const { return path_; }
  int err() const { return err_; }
  int dos_code() const;

 private:
  std::string operation_;
  std::string path_;
  int err_;
  std::string message_;
};

enum class OpenMode {
  kRead,        // existing file, read only
  kReadWrite,   // existing file
  kCreate,      // create or truncate, read/write
  kCreateNew,   // create, fail when it exists (EEXIST)
  kCreateKeep,  // create when missing, keep the contents otherwise (the
                // caller locks before it truncates an existing file)
};

enum class LockKind { kRead, kWrite };

// An open file.  Offsets are absolute byte positions.  read_at returns the
// number of bytes read (short only at end of file); write_at writes all bytes
// or throws.  try_lock never waits: false means another open file holds a
// conflicting lock.
class SeamFile {
 public:
  virtual ~SeamFile() = default;
  virtual const std::string& path() const = 0;
  virtual std::size_t read_at(std::uint64_t offset, void* buf, std::size_t n) = 0;
  virtual void write_at(std::uint64_t offset, const void* buf, std::size_t n) = 0;
  virtual void sync() = 0;
  virtual std::uint64_t size() = 0;
  virtual void truncate(std::uint64_t size) = 0;
  virtual bool try_lock(std::uint64_t offset, std::uint64_t length, LockKind kind) = 0;
  virtual void unlock(std::uint64_t offset, std::uint64_t length) = 0;
};

// Opens files.  open throws FileError (errno ENOENT, EACCES, ...).
class FileSeam {
 public:
  virtual ~FileSeam() = default;
  virtual std::unique_ptr<SeamFile> open(const std::string& host_path, OpenMode mode) = 0;
  // Renames `from` to `to`, replacing an existing `to` in one step (on one
  // file system a reader sees the old file or the new one, never neither),
  // then syncs the directory so that the new name survives a power cut.
  // Throws FileError.  The default talks to the host.
  virtual void rename_over(const std::string& from_host, const std::string& to_host);
  // Removes a file (not a directory).  Throws FileError, ENOENT included.
  virtual void remove(const std::string& host_path);
};

// The seam in use.  Never null; the default talks to the host file system.
FileSeam& file_seam();
// Replaces the seam (nullptr restores the default); returns the previous one
// (nullptr when it was the default).  The caller keeps ownership.
FileSeam* set_file_seam(FileSeam* seam);
// The host file system seam, for seams that wrap it.
FileSeam& host_file_seam();

// Installs a seam for the lifetime of the guard.
class ScopedFileSeam {
 public:
  explicit ScopedFileSeam(FileSeam& seam) : previous_(set_file_seam(&seam)) {}
  ~ScopedFileSeam() { set_file_seam(previous_); }
  ScopedFileSeam(const ScopedFileSeam&) = delete;
  ScopedFileSeam& operator=(const ScopedFileSeam&) = delete;

 private:
  FileSeam* previous_;
};

}  // namespace orvex::platform
