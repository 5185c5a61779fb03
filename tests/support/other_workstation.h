#pragma once
// Another workstation holding a table: a child process that opens it and
// keeps it until released, as a second program on the network would.
//
//   OtherWorkstation other(path, OtherWorkstation::kSharedLocked);
//   ASSERT_EQ(other.state(), OtherWorkstation::kLocked);
//   ... the program meets the held table ...
//   other.release();   // or at the end of the scope
#include <sys/types.h>

#include <string>

namespace orvex::testsupport {

class OtherWorkstation {
 public:
  enum Hold {
    kExclusive,     // opened for exclusive use
    kShared,        // opened for shared use
    kSharedLocked,  // opened for shared use, with a lock on the whole file
  };
  // What the child reached.
  enum State : char {
    kOpen = 'O',         // holds the table open
    kLocked = 'L',       // holds it open and locked
    kLockFailed = 'n',   // holds it open, the lock was refused
    kNotOpened = 'x',    // could not open it
  };

  OtherWorkstation(const std::string& host_path, Hold hold);
  ~OtherWorkstation() { release(); }
  OtherWorkstation(const OtherWorkstation&) = delete;
  OtherWorkstation& operator=(const OtherWorkstation&) = delete;

  char state() const { return state_; }
  // Lets the child close the table and end; waits for it.
  void release();

 private:
  int ready_[2] = {-1, -1};
  int release_[2] = {-1, -1};
  pid_t pid_ = -1;
  char state_ = 0;
};

}  // namespace orvex::testsupport
