/*
 * Creates each temporary file beside its target with kCreateNew and records the target and
 * temporary pair in pending_. commit then syncs every temporary file before renaming them in
 * order, dropping each pair once its rename succeeds, and the destructor removes whatever
 * temporary files are still pending. File errors become Failure with kExitFailed, naming the file
 * and the system's error text.
 */
#include "cli/output_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "cli/cli_failure.h"
#include "platform/file_seam.h"

namespace orvex::cli {

namespace {

namespace fs = std::filesystem;

std::string why(int err) { return std::strerror(err); }

// Six characters for a temporary name nobody else will pick.
std::string random_suffix() {
  // Seeded once per process, from random_device mixed with the process id.
  static std::mt19937_64 gen{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string s(6, 'x');
  // sizeof kChars - 1 leaves out the terminating NUL, leaving 62 characters to choose from.
  for (char& c : s) c = kChars[gen() % (sizeof kChars - 1)];
  return s;
}

}  // namespace

OutputFiles::~OutputFiles() {
  for (const Pending& p : pending_) {
    try {
      // Removal errors are swallowed so that destruction never throws.
      platform::file_seam().remove(p.temp);
    } catch (const platform::FileError&) {
    }
  }
}

std::unique_ptr<platform::SeamFile> OutputFiles::make_temp(const std::string& target) {
  std::error_code ec;
  const fs::path t(target);
  fs::path dir = t.parent_path();
  if (dir.empty()) dir = ".";
  if (!fs::is_directory(dir, ec))
    throw Failure{kExitFailed, "Verzeichnis " + dir.string() + " existiert nicht; " + target + " nicht geschrieben"};
  if (fs::is_directory(t, ec)) throw Failure{kExitFailed, target + " ist ein Verzeichnis"};
  // A new file of our own (never an existing one) beside the target.
  for (int attempt = 0;; ++attempt) {
    // A hidden name such as ".out.txt.orvex-aB3dE9" in the target's own directory. A name that
    // already exists (EEXIST) is retried up to 100 more times; any other error fails at once.
    const std::string temp = (dir / ("." + t.filename().string() + ".orvex-" + random_suffix())).string();
    try {
      std::unique_ptr<platform::SeamFile> f = platform::file_seam().open(temp, platform::OpenMode::kCreateNew);
      pending_.push_back({target, temp});
      return f;
    } catch (const platform::FileError& e) {
      if (e.err() != EEXIST || attempt >= 100)
        throw Failure{kExitFailed, target + " kann nicht erstellt werden: " + why(e.err())};
    }
  }
}

void OutputFiles::add(const std::string& target, std::string_view bytes) {
  std::unique_ptr<platform::SeamFile> f = make_temp(target);
  try {
    if (!bytes.empty()) f->write_at(0, bytes.data(), bytes.size());
    f->sync();
  } catch (const platform::FileError& e) {
    throw Failure{kExitFailed, target + " kann nicht geschrieben werden: " + why(e.err())};
  }
}

std::string OutputFiles::reserve(const std::string& target) {
  // The handle make_temp returns is dropped at once, leaving an empty file for the writer; the
  // path comes from the entry make_temp has just appended.
  make_temp(target);
  return pending_.back().temp;
}

void OutputFiles::commit() {
  platform::FileSeam& seam = platform::file_seam();
  try {
    // A writer's own file (a reserved one) reaches the disk before its name.
    for (const Pending& p : pending_) seam.open(p.temp, platform::OpenMode::kReadWrite)->sync();
  } catch (const platform::FileError& e) {
    throw Failure{kExitFailed, e.path() + " kann nicht geschrieben werden: " + why(e.err())};
  }
  while (!pending_.empty()) {
    const Pending p = pending_.front();
    try {
      // The rename syncs the directory, so the name survives a power cut.
      seam.rename(p.temp, p.target);
    } catch (const platform::FileError& e) {
      throw Failure{kExitFailed, p.target + " kann nicht geschrieben werden: " + why(e.err())};
    }
    // Pairs leave pending_ one by one, so after a failed rename the destructor removes only the
    // temporary files not yet renamed.
    pending_.erase(pending_.begin());
  }
}

}  // namespace orvex::cli
