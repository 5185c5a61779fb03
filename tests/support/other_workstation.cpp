/*
 * Stands in for a second holder of a table: a forked child opens it through its own WorkAreas,
 * writes one status byte to the ready pipe and blocks reading the release pipe until release()
 * writes. The constructor waits for that byte, so the table is already held when it returns.
 */
#include "support/other_workstation.h"

#include <sys/wait.h>
#include <unistd.h>

#include "store/work_areas.h"

namespace orvex::testsupport {

OtherWorkstation::OtherWorkstation(const std::string& host_path, Hold hold) {
  // On pipe failure pid_ stays -1 and state_ 0.
  if (::pipe(ready_) != 0 || ::pipe(release_) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    char c = kNotOpened;
    try {
      store::WorkAreas w;
      w.select(1);
      w.set_shared_open(hold != kExclusive);
      if (w.use(host_path)) {
        // Only kSharedLocked asks for the lock.
        c = hold != kSharedLocked ? kOpen : w.current().lock_file() ? kLocked : kLockFailed;
      }
      (void)!::write(ready_[1], &c, 1);
      (void)!::read(release_[0], &c, 1);
    } catch (...) {
      (void)!::write(ready_[1], &c, 1);
    }
    ::_exit(0);
  }
  // 0 when the child ended without reporting.
  if (pid_ > 0 && ::read(ready_[0], &state_, 1) != 1) state_ = 0;
}

void OtherWorkstation::release() {
  if (pid_ > 0) {
    (void)!::write(release_[1], "x", 1);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  for (int* fd : {&ready_[0], &ready_[1], &release_[0], &release_[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

}  // namespace orvex::testsupport
