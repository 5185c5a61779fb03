#pragma once
// Crash tests: an operation run in a child process whose file seam ends it
// at its n-th write or sync, for n = 1, 2, ... until one run goes through,
// with the files put back between the runs and checked after each.
//
//   DirectorySnapshot before(work_dir(), root() + "/snapshot");
//   const KillSeries s = run_kill_series(
//       [&] { before.restore(); },
//       [&](int n) { FaultySeam seam; ...; seam.arm(kExitOnWrite, n); op(); return seam.fired() ? 5 : 0; },
//       [&](int n, bool completed) { ... open again and EXPECT ...; return completed; });
//   EXPECT_TRUE(s.completed);
//   EXPECT_GE(s.killed, 3);
#include <functional>
#include <string>
#include <vector>

namespace orvex::testsupport {

// The exit code of a process a FaultySeam ended at its armed write or sync.
inline constexpr int kKilledExitCode = 77;

// Runs fn in a child process; the child's exit code: fn's value, 6 when fn
// threw, -1 when the child did not end by exiting (or did not start).
int exit_code_in_child(const std::function<int()>& fn);

// The regular files of a directory (not recursive) kept in another one;
// restore() makes the directory hold exactly those files with those bytes
// again (files added since are removed).
class DirectorySnapshot {
 public:
  DirectorySnapshot(std::string dir, std::string keep_in);
  void restore() const;
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::string dir_;
  std::string keep_in_;
  std::vector<std::string> names_;
};

struct KillSeries {
  bool done = false;       // check() ended the series
  bool completed = false;  // the last run went through (exit code 0)
  int killed = 0;          // runs ended by the seam
};

// For n = 1 .. `limit`-1: `prepare`, then `run(n)` in a child process,
// whose exit code must be 0 or kKilledExitCode (a failure otherwise), then
// `check(n, completed)` in this process, which says whether the series is
// done (mostly: `completed`, the run went through).  Each run is traced
// with `what` and n; the series stops at the first failure.
KillSeries run_kill_series(const std::string& what, const std::function<void()>& prepare,
                           const std::function<int(int n)>& run,
                           const std::function<bool(int n, bool completed)>& check, int limit = 300);

}  // namespace orvex::testsupport
