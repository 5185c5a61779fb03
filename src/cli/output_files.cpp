#include "cli/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "cli/cli_failure.h"

namespace orvex::cli {

namespace {

namespace fs = std::filesystem;

std::string why(int err) { return std::strerror(err); }

mode_t file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool sync_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

OutputFiles::~OutputFiles() {
  for (const Pending& p : pending_) ::unlink(p.temp.c_str());
}

OutputFiles::Pending& OutputFiles::make_temp(const std::string& target, int& fd) {
  std::error_code ec;
  const fs::path t(target);
  fs::path dir = t.parent_path();
  if (dir.empty()) dir = ".";
  if (!fs::is_directory(dir, ec))
    throw Failure{kExitFailed, "Verzeichnis " + dir.string() + " existiert nicht; " + target + " nicht geschrieben"};
  if (fs::is_directory(t, ec)) throw Failure{kExitFailed, target + " ist ein Verzeichnis"};
  std::string templ = (dir / ("." + t.filename().string() + ".orvex-XXXXXX")).string();
  fd = ::mkostemp(templ.data(), O_CLOEXEC);
  if (fd < 0) throw Failure{kExitFailed, target + " kann nicht erstellt werden: " + why(errno)};
  ::fchmod(fd, file_mode());
  pending_.push_back({target, templ});
  return pending_.back();
}

void OutputFiles::add(const std::string& target, std::string_view bytes) {
  int fd = -1;
  make_temp(target, fd);
  size_t done = 0;
  int err = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) throw Failure{kExitFailed, target + " kann nicht geschrieben werden: " + why(err)};
}

std::string OutputFiles::reserve(const std::string& target) {
  int fd = -1;
  const Pending& p = make_temp(target, fd);
  ::close(fd);
  return p.temp;
}

void OutputFiles::commit() {
  for (const Pending& p : pending_)
    if (!sync_file(p.temp)) throw Failure{kExitFailed, p.target + " kann nicht geschrieben werden: " + why(errno)};
  std::vector<std::string> dirs;
  while (!pending_.empty()) {
    const Pending p = pending_.front();
    if (::rename(p.temp.c_str(), p.target.c_str()) != 0)
      throw Failure{kExitFailed, p.target + " kann nicht geschrieben werden: " + why(errno)};
    dirs.push_back(fs::path(p.temp).parent_path().string());
    pending_.erase(pending_.begin());
  }
  // The renames reach the disk with their directories.
  for (const std::string& d : dirs) {
    const int fd = ::open(d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace orvex::cli
