#pragma once
// The end of the program: an orderly or forced end is thrown as ProgramExit
// with the process exit code and caught by main(), so that whole-program
// tests run in-process.

namespace orvex {

// An orderly or forced end of the program with its process exit code.
struct ProgramExit {
  int code = 0;
};

}  // namespace orvex
