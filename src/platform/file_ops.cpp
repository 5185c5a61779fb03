/*
 * Carries out DOS-style file requests on the host. The name-taking functions resolve a DOS name
 * with resolve(), or with find_all for wildcards, and check the host path with stat or lstat. They
 * then act through POSIX calls or through the file seam. Every failure becomes a DOS code through
 * dos_code and is recorded with set_last_dos_error, and a FileError thrown by the seam is caught
 * here. Callers see false, -1 or nullopt, never an exception. copy_file builds the copy in a
 * uniquely named temporary file beside the target and renames it over the target only after the
 * data, mode, times and sync have all succeeded.
 */
#include "platform/file_ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/dos_find.h"
#include "platform/dos_path.h"
#include "platform/drives.h"
#include "platform/file_seam.h"

namespace orvex::platform {

namespace {

// DOS error 17, which dos_code gives for EXDEV so that a rename across file systems reports it
// instead of a generic code.
constexpr int kDosNotSameDevice = 17;

// errno to DOS code for the helpers here: DOS reports an existing target, a
// directory in the way or a non-empty directory as "access denied".
int dos_code(int err) {
  switch (err) {
    case EEXIST:
    case EISDIR:
    case ENOTEMPTY: return kDosAccessDenied;
    case EXDEV: return kDosNotSameDevice;
    default: return dos_error_from_errno(err);
  }
}

// Records the code as the last DOS error and returns false, so callers can fail in one statement.
bool fail(int code) {
  set_last_dos_error(code);
  return false;
}

// Must run right after the failing system call, before anything else can overwrite errno.
bool fail_errno() { return fail(dos_code(errno)); }

// file_exists passes only the last step of a name, so wildcards in directory parts are not looked
// for.
bool has_wildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// Resolves an existing name; on failure records the DOS error.
bool resolve_existing(std::string_view dos_name, ResolvedPath* r, struct stat* st) {
  *r = resolve(dos_name);
  // resolve's own DOS code is kept as it is; stat then reports host-side failures through errno.
  if (r->error != 0) return fail(r->error);
  if (::stat(r->host.c_str(), st) != 0) return fail_errno();
  return true;
}

// Parent directory of a host path: "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".", so
// the result can always be joined with a name.
std::string host_dir_of(const std::string& host) {
  size_t slash = host.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return host.substr(0, slash);
}

}  // namespace

FileStamp stamp_from_time(std::time_t t) {
  FileStamp s;
  s.raw = t;
  std::tm tm{};
  // If localtime_r fails, only raw is set and the date and time stay zero.
  if (!localtime_r(&t, &tm)) return s;
  s.date = DosDate{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
  s.hour = tm.tm_hour;
  s.minute = tm.tm_min;
  s.second = tm.tm_sec & ~1;  // a leap second 60 stays even
  return s;
}

std::string date_text(const DosDate& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", d.year, d.month, d.day);
  return buf;
}

std::string time_text(const FileStamp& s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s.hour, s.minute, s.second);
  return buf;
}

bool file_exists(std::string_view dos_name) {
  if (has_wildcard(split_dos_name(dos_name).name)) {
    int err = 0;
    // Any match makes the name exist; with none, the DOS code that find_all left in err becomes
    // the last error.
    bool any = !find_all(dos_name, 0, &err).empty();
    if (!any) set_last_dos_error(err);
    return any;
  }
  ResolvedPath r;
  struct stat st;
  if (!resolve_existing(dos_name, &r, &st)) return false;
  // A directory given as a file name fails as file not found.
  if (S_ISDIR(st.st_mode)) return fail(kDosFileNotFound);
  return true;
}

bool dir_exists(std::string_view dos_name) {
  ResolvedPath r;
  struct stat st;
  if (!resolve_existing(dos_name, &r, &st)) return false;
  // An existing plain file given as a directory name fails as path not found.
  if (!S_ISDIR(st.st_mode)) return fail(kDosPathNotFound);
  return true;
}

std::optional<FileStamp> file_stamp(std::string_view dos_name) {
  ResolvedPath r;
  struct stat st;
  if (!resolve_existing(dos_name, &r, &st)) return std::nullopt;
  return stamp_from_time(st.st_mtime);
}

int64_t file_size(std::string_view dos_name) {
  ResolvedPath r;
  struct stat st;
  if (!resolve_existing(dos_name, &r, &st)) return -1;
  if (S_ISDIR(st.st_mode)) {
    fail(kDosFileNotFound);
    return -1;
  }
  return static_cast<int64_t>(st.st_size);
}

bool copy_file(std::string_view from, std::string_view to) {
  ResolvedPath src;
  struct stat sst;
  if (!resolve_existing(from, &src, &sst)) return false;
  if (S_ISDIR(sst.st_mode)) return fail(kDosAccessDenied);

  ResolvedPath dst = resolve(to);
  // Only errors that mean the target's directory cannot be reached stop the copy. A missing target
  // file is the normal case, and dst.host is still used for it.
  if (dst.error == kDosInvalidDrive || dst.error == kDosDriveNotReady ||
      dst.error == kDosPathNotFound) {
    return fail(dst.error);
  }
  // A new target takes the source's permission bits plus owner write, so a read-only source still
  // gives a replaceable copy: 0444 becomes 0644. Masking with 0777 drops setuid, setgid and
  // sticky.
  mode_t mode = (sst.st_mode | S_IWUSR) & 0777;
  struct stat dst_st;
  if (::stat(dst.host.c_str(), &dst_st) == 0) {
    if (S_ISDIR(dst_st.st_mode)) return fail(kDosAccessDenied);
    // Copying a file onto itself: the target already holds the content.
    if (dst_st.st_dev == sst.st_dev && dst_st.st_ino == sst.st_ino) return true;
    // An existing target keeps its own mode, special bits included.
    mode = dst_st.st_mode & 07777;
  }

  // Through the file seam: a copy written next to the target, synced and
  // renamed over it, so after a crash the target is either the old file or
  // the complete copy.
  FileSeam& seam = file_seam();
  std::unique_ptr<SeamFile> in;
  try {
    in = seam.open(src.host, OpenMode::kRead);
  } catch (const FileError& e) {
    return fail(dos_code(e.err()));
  }
  std::unique_ptr<SeamFile> out;
  std::string tmp;
  // Temporary names are ".orvex-copy-<pid>-<attempt>" in the target's directory, so the final
  // rename stays on one file system. kCreateNew fails with EEXIST on a name already in use, and
  // the loop tries the next number, giving up when attempt 100 also collides.
  for (int attempt = 0; !out; ++attempt) {
    tmp = join_host(host_dir_of(dst.host),
                    ".orvex-copy-" + std::to_string(::getpid()) + "-" + std::to_string(attempt));
    try {
      out = seam.open(tmp, OpenMode::kCreateNew);
    } catch (const FileError& e) {
      if (e.err() == EEXIST && attempt < 100) continue;
      // ENOENT here means the target's directory is missing, so it is reported as path not found.
      return fail(e.err() == ENOENT ? kDosPathNotFound : dos_code(e.err()));
    }
  }

  int err = 0;
  try {
    std::vector<char> buf(1 << 16);
    // read_at returns a short count only at end of file, so a zero read ends the copy. Offsets are
    // absolute, so one offset serves both files.
    for (uint64_t offset = 0;;) {
      const std::size_t n = in->read_at(offset, buf.data(), buf.size());
      if (n == 0) break;
      out->write_at(offset, buf.data(), n);
      offset += n;
    }
    in.reset();
    if (::chmod(tmp.c_str(), mode) != 0) err = errno;
    struct timespec times[2] = {sst.st_atim, sst.st_mtim};
    // The source's access and modification times are set, with nanoseconds, after the last write;
    // a later write would move the modification time again.
    if (err == 0 && ::utimensat(AT_FDCWD, tmp.c_str(), times, 0) != 0) err = errno;
    // The data is synced before the rename, so after a crash the new name never points at
    // unwritten data.
    if (err == 0) out->sync();
    out.reset();
    if (err == 0) seam.rename(tmp, dst.host);
  } catch (const FileError& e) {
    err = e.err();
  }
  // On any failure the temporary file is removed, and a failed removal is ignored. The target is
  // left untouched and the first error is reported.
  if (err != 0) {
    out.reset();
    try {
      seam.remove(tmp);
    } catch (const FileError&) {
    }
    return fail(dos_code(err));
  }
  return true;
}

bool same_file(std::string_view dos_a, std::string_view dos_b) {
  ResolvedPath a = resolve(dos_a), b = resolve(dos_b);
  // A resolve or stat failure gives false without recording an error. Matching device and inode
  // also catch one file reached through hard links.
  if (a.error != 0 || b.error != 0) return false;
  struct stat sa, sb;
  if (::stat(a.host.c_str(), &sa) != 0 || ::stat(b.host.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool delete_file(std::string_view dos_name) {
  ResolvedPath r = resolve(dos_name);
  if (r.error != 0) return fail(r.error);
  struct stat st;
  // lstat rather than stat: a symbolic link is removed itself, even one pointing at a directory.
  if (::lstat(r.host.c_str(), &st) != 0) return fail_errno();
  if (S_ISDIR(st.st_mode)) return fail(kDosAccessDenied);
  try {
    file_seam().remove(r.host);
  } catch (const FileError& e) {
    return fail(dos_code(e.err()));
  }
  return true;
}

int delete_files(std::string_view pattern) {
  int err = 0;
  std::vector<DirEntry> files = find_all(pattern, 0, &err);
  // Nothing matching is not an error; the count is then 0.
  if (err != 0 && err != kDosFileNotFound) {
    set_last_dos_error(err);
    return -1;
  }
  int deleted = 0;
  for (const DirEntry& e : files) {
    if (e.attr & kAttrDirectory) continue;
    try {
      // A file that vanished after the listing makes remove return false and is not counted. Other
      // failures record a DOS code and the loop goes on, so the result counts only files actually
      // removed.
      if (file_seam().remove(e.host)) ++deleted;
    } catch (const FileError& err) {
      set_last_dos_error(dos_code(err.err()));
    }
  }
  return deleted;
}

bool rename_file(std::string_view from, std::string_view to) {
  ResolvedPath src = resolve(from);
  if (src.error != 0) return fail(src.error);
  struct stat st;
  if (::lstat(src.host.c_str(), &st) != 0) return fail_errno();

  ResolvedPath dst = resolve(to);
  if (dst.error == kDosInvalidDrive || dst.error == kDosDriveNotReady ||
      dst.error == kDosPathNotFound) {
    return fail(dst.error);
  }
  std::string target = dst.host;
  // Resolve found an existing target. Only the source itself is allowed, which happens when the
  // two names differ only in case.
  if (dst.error == 0) {
    if (dst.host != src.host) return fail(kDosAccessDenied);
    // The target is the source itself, found regardless of case: the rename
    // changes only the spelling.  Use the name exactly as given.
    DosNameParts parts = split_dos_name(to);
    std::string_view last = parts.name;
    // Trailing dots are stripped, so "readme." becomes "readme"; a name made only of dots stays as
    // it is.
    size_t keep = last.find_last_not_of('.');
    if (keep != std::string_view::npos) last = last.substr(0, keep + 1);
    target = join_host(host_dir_of(src.host), cp437::to_utf8(last));
    if (target == src.host) return true;
  }
  // With RENAME_NOREPLACE the existence check and the rename are one step, so an existing target
  // fails with EEXIST, which maps to access denied.
  if (::renameat2(AT_FDCWD, src.host.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    // EINVAL or ENOSYS means the flag or the call is unsupported; every other errno is a real
    // failure.
    if (errno != EINVAL && errno != ENOSYS) return fail_errno();
    // A file system without RENAME_NOREPLACE: check, then rename.
    struct stat tst;
    if (::lstat(target.c_str(), &tst) == 0) return fail(kDosAccessDenied);
    if (::rename(src.host.c_str(), target.c_str()) != 0) return fail_errno();
  }
  return true;
}

bool make_dir(std::string_view dos_name) {
  ResolvedPath r = resolve(dos_name);
  // Only a name whose last step is missing (file not found) may be created. Any other resolve
  // error, such as a missing parent, is passed on.
  if (r.error == 0) return fail(kDosAccessDenied);
  if (r.error != kDosFileNotFound) return fail(r.error);
  if (::mkdir(r.host.c_str(), 0777) != 0) return fail_errno();
  return true;
}

bool remove_dir(std::string_view dos_name) {
  ResolvedPath r = resolve(dos_name);
  // A missing directory is reported as path not found. rmdir on a file gives ENOTDIR, also path
  // not found, and a non-empty directory maps to access denied through dos_code.
  if (r.error != 0) return fail(r.error == kDosFileNotFound ? kDosPathNotFound : r.error);
  if (::rmdir(r.host.c_str()) != 0) return fail(errno == ENOTDIR ? kDosPathNotFound : dos_code(errno));
  return true;
}

}  // namespace orvex::platform
