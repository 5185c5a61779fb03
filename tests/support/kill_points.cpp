/*
 * Runs crash-test operations in forked children and puts a directory's files back between the
 * runs. exit_code_in_child forks, runs a callback in the child and reports how the child ended.
 * DirectorySnapshot copies a directory's regular files aside once, and restore() brings them back.
 * run_kill_series loops prepare, a child run at kill point n and check, raising n until check ends
 * the series, a failure is recorded or n reaches the limit.
 */
#include "support/kill_points.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace orvex::testsupport {

int exit_code_in_child(const std::function<int()>& fn) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Stays 6 when fn throws, because the catch leaves it untouched.
    int code = 6;
    try {
      code = fn();
    } catch (...) {
    }
    ::_exit(code);
  }
  int status = 0;
  // -1 covers a failed fork, a failed wait and a child ended by a signal.
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

DirectorySnapshot::DirectorySnapshot(std::string dir, std::string keep_in)
    : dir_(std::move(dir)), keep_in_(std::move(keep_in)) {
  // Emptied first, so no file from an earlier snapshot in keep_in can be restored.
  fs::remove_all(keep_in_);
  fs::create_directories(keep_in_);
  for (const auto& e : fs::directory_iterator(dir_)) {
    if (!e.is_regular_file()) continue;
    names_.push_back(e.path().filename().string());
    fs::copy_file(e.path(), fs::path(keep_in_) / names_.back());
  }
  // Sorted for the binary_search in restore().
  std::sort(names_.begin(), names_.end());
}

void DirectorySnapshot::restore() const {
  // First removes files that appeared since; then copies every kept file back over its current
  // version, which also recreates deleted ones.
  for (const auto& e : fs::directory_iterator(dir_)) {
    if (e.is_regular_file() &&
        !std::binary_search(names_.begin(), names_.end(), e.path().filename().string()))
      fs::remove(e.path());
  }
  for (const std::string& name : names_)
    fs::copy_file(fs::path(keep_in_) / name, fs::path(dir_) / name, fs::copy_options::overwrite_existing);
}

KillSeries run_kill_series(const std::string& what, const std::function<void()>& prepare,
                           const std::function<int(int n)>& run,
                           const std::function<bool(int n, bool completed)>& check, int limit) {
  KillSeries s;
  // n starts at 1, so the first write or sync is killed; with limit 300, n runs 1..299.
  for (int n = 1; n < limit && !s.done; ++n) {
    SCOPED_TRACE(what + ", killed at " + std::to_string(n));
    prepare();
    if (::testing::Test::HasFailure()) break;
    const int exit_code = exit_code_in_child([&] { return run(n); });
    // Any other code, such as 6 from a throw or -1 from a signal, is reported and ends the series.
    if (exit_code != 0 && exit_code != kKilledExitCode) {
      ADD_FAILURE() << "child exit " << exit_code;
      break;
    }
    s.completed = exit_code == 0;
    s.killed += exit_code == kKilledExitCode;
    s.done = check(n, s.completed);
    if (::testing::Test::HasFailure()) break;
  }
  return s;
}

}  // namespace orvex::testsupport
