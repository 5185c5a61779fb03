#pragma once
// A fresh installation of the built program for tests that run it as a
// separate process: the program file beside the files orvex_gen writes
// (ORVEX5.INI, templates, species list, usage log), so that the run's in-use
// marks, index files and log entries stay out of the build tree.
#include <string>

namespace orvex::testsupport {

// Installs the program of the build tree `build_dir` into `dir`/bin and
// returns that directory; empty after a failure (reported to the test).
std::string install_program(const std::string& build_dir, const std::string& dir);

}  // namespace orvex::testsupport
