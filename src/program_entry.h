#pragma once
// The seam between main() and the program: main picks and installs a front
// end, then calls program_entry(); every way the program ends is an exception
// that main catches.

namespace orvex {

// An orderly or forced end of the program with its process exit code.
struct ProgramExit {
  int code = 0;
};

// Runs the program from its first screen until it ends (by throwing
// ProgramExit or returning, which counts as exit code 0).
void program_entry(int argc, char** argv);

}  // namespace orvex
