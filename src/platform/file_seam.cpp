/*
 * Carries host file I/O behind the FileSeam interface. HostSeam opens files with flags matching
 * each OpenMode and wraps the descriptor in a HostFile. HostFile's positional read and write loops
 * retry interrupted calls and throw FileError carrying the errno. The base FileSeam methods unlink
 * and rename on the host, then fsync the containing directory so the name change is durable.
 * file_seam() returns the seam installed by set_file_seam, or else the single static host seam.
 * AppendStream buffers appended bytes and writes them at its own running offset through a file
 * opened from that seam.
 */
#include "platform/file_seam.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos_error.h"

namespace orvex::platform {

FileError::FileError(std::string operation, std::string path, int err)
    : operation_(std::move(operation)), path_(std::move(path)), err_(err) {
  // The message is built once, so what() can return a pointer that stays valid for the exception's
  // lifetime.
  message_ = operation_ + " " + path_ + ": " + std::strerror(err_);
}

int FileError::dos_code() const { return dos_error_from_errno(err_); }

namespace {

class HostFile final : public SeamFile {
 public:
  HostFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  // The descriptor is owned and closed with the object; a close error is ignored.
  ~HostFile() override { ::close(fd_); }

  const std::string& path() const override { return path_; }

  std::size_t read_at(std::uint64_t offset, void* buf, std::size_t n) override {
    auto* p = static_cast<char*>(buf);
    std::size_t done = 0;
    while (done < n) {
      // pread leaves the descriptor's file position alone, so users of one HostFile can read at
      // different offsets.
      ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        throw FileError("read", path_, errno);
      }
      // Zero bytes means end of file and the short count is returned: asking for 100 bytes at
      // offset 950 of a 1000-byte file returns 50.
      if (r == 0) break;
      done += static_cast<std::size_t>(r);
    }
    return done;
  }

  void write_at(std::uint64_t offset, const void* buf, std::size_t n) override {
    const auto* p = static_cast<const char*>(buf);
    std::size_t done = 0;
    while (done < n) {
      ssize_t r = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        throw FileError("write", path_, errno);
      }
      // A pwrite that returns 0 for a non-empty request makes no progress; it is reported as
      // ENOSPC rather than looping forever.
      if (r == 0) throw FileError("write", path_, ENOSPC);
      done += static_cast<std::size_t>(r);
    }
  }

  void sync() override {
    // fdatasync flushes the data and the metadata needed to read it back; EINVAL, a file that
    // cannot be synced, is ignored.
    if (::fdatasync(fd_) != 0 && errno != EINVAL) throw FileError("sync", path_, errno);
  }

  std::uint64_t size() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw FileError("stat", path_, errno);
    return static_cast<std::uint64_t>(st.st_size);
  }

  void truncate(std::uint64_t size) override {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) throw FileError("truncate", path_, errno);
  }

  bool try_lock(std::uint64_t offset, std::uint64_t length, LockKind kind) override {
    struct flock fl {};
    fl.l_type = kind == LockKind::kRead ? F_RDLCK : F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    fl.l_pid = 0;  // required for OFD locks
    if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return true;
    // EAGAIN or EACCES means another open file holds a conflicting lock; F_OFD_SETLK never waits.
    if (errno == EAGAIN || errno == EACCES) return false;
    throw FileError("lock", path_, errno);
  }

  void unlock(std::uint64_t offset, std::uint64_t length) override {
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    fl.l_pid = 0;
    if (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) throw FileError("unlock", path_, errno);
  }

 private:
  std::string path_;
  int fd_;
};

class HostSeam final : public FileSeam {
 public:
  std::unique_ptr<SeamFile> open(const std::string& host_path, OpenMode mode) override {
    int flags = O_CLOEXEC;
    switch (mode) {
      case OpenMode::kRead: flags |= O_RDONLY; break;
      case OpenMode::kReadWrite: flags |= O_RDWR; break;
      case OpenMode::kCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
      case OpenMode::kCreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
      case OpenMode::kCreateKeep: flags |= O_RDWR | O_CREAT; break;
    }
    int fd;
    do {
      // Mode 0666 applies only when the file is created, and the umask still narrows it.
      fd = ::open(host_path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw FileError("open", host_path, errno);
    struct stat st {};
    // Opening a directory read-only succeeds on the host, so a directory is refused here as EISDIR
    // after its descriptor is closed.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      throw FileError("open", host_path, EISDIR);
    }
    return std::make_unique<HostFile>(host_path, fd);
  }
};

}  // namespace

bool FileSeam::exists(const std::string& host_path) {
  struct stat st {};
  return ::stat(host_path.c_str(), &st) == 0;
}

bool FileSeam::remove(const std::string& host_path) {
  if (::unlink(host_path.c_str()) != 0) {
    // A missing file is not an error: false tells the caller that nothing was removed.
    if (errno == ENOENT) return false;
    throw FileError("unlink", host_path, errno);
  }
  // The directory is synced only after a successful unlink, so the removal survives a power cut.
  sync_directory(host_dir_of_path(host_path));
  return true;
}

void FileSeam::rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) throw FileError("rename", from, errno);
  // Only the target's directory is synced.
  sync_directory(host_dir_of_path(to));
}

void FileSeam::sync_directory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // nothing to sync through; the file writes were synced
  const int r = ::fsync(fd);
  // errno is saved before close, which may overwrite it.
  const int err = errno;
  ::close(fd);
  // Some file systems cannot sync a directory; the entry change has happened.
  if (r != 0 && err != EINVAL && err != EROFS) throw FileError("fsync", dir, err);
}

std::string host_dir_of_path(const std::string& host_path) {
  const std::size_t slash = host_path.rfind('/');
  if (slash == std::string::npos) return ".";
  // A slash at position 0 keeps the root: "/x" gives "/", "a/b/c" gives "a/b".
  return host_path.substr(0, slash == 0 ? 1 : slash);
}

AppendStream::AppendStream(const std::string& host_path)
    : path_(host_path), file_(file_seam().open(host_path, OpenMode::kCreate)) {
  buffer_.reserve(kBuffer);
}

AppendStream::~AppendStream() {
  try {
    // The destructor flushes but does not sync, and it swallows write errors; only close() reports
    // them.
    flush();
  } catch (const FileError&) {
  }
}

void AppendStream::write(std::string_view bytes) {
  if (!file_) throw FileError("write", path_, EBADF);
  // The buffer is flushed first when the new bytes would not fit, so bytes stay in order.
  if (buffer_.size() + bytes.size() > kBuffer) flush();
  // A write of kBuffer bytes or more goes straight to the file after the flush, without being
  // copied into the buffer.
  if (bytes.size() >= kBuffer) {
    file_->write_at(offset_, bytes.data(), bytes.size());
    offset_ += bytes.size();
    return;
  }
  buffer_.append(bytes);
}

void AppendStream::flush() {
  if (!file_ || buffer_.empty()) return;
  std::string pending;
  // The buffer is swapped out before the write, so if the write throws those bytes are dropped
  // rather than written again on the next flush.
  pending.swap(buffer_);
  buffer_.reserve(kBuffer);
  file_->write_at(offset_, pending.data(), pending.size());
  offset_ += pending.size();
}

void AppendStream::close() {
  if (!file_) return;
  try {
    flush();
    file_->sync();
  } catch (...) {
    // The file is released even on failure, so a later write() throws EBADF and flush() does
    // nothing.
    file_.reset();
    throw;
  }
  file_.reset();
}

namespace {

HostSeam& host_seam() {
  static HostSeam seam;
  return seam;
}

FileSeam* g_seam = nullptr;

}  // namespace

FileSeam& host_file_seam() { return host_seam(); }

FileSeam& file_seam() { return g_seam ? *g_seam : host_seam(); }

// Returns the old pointer so a guard such as ScopedFileSeam can restore it; nullptr stands for the
// host seam.
FileSeam* set_file_seam(FileSeam* seam) {
  FileSeam* previous = g_seam;
  g_seam = seam;
  return previous;
}

}  // namespace orvex::platform
