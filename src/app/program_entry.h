#pragma once
// The seam between main() and the program: main picks and installs a front
// end, then calls program_entry(); every way the program ends is an exception
// (ProgramExit, frame/program_exit.h) that main catches.
#include "frame/program_exit.h"

namespace orvex {

// Runs the program from its first screen until it ends (by throwing
// ProgramExit or returning, which counts as exit code 0).
void program_entry(int argc, char** argv);

namespace app {

// The main flow: settings, program directory, start screen, the file-set
// dialogue and then the relevé list until the program ends.
[[noreturn]] void MAIN4();

// Installs the list actions of the modules above the relevé list.
void install_list_actions();

}  // namespace app

}  // namespace orvex
