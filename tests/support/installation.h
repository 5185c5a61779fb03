#pragma once
// The program directory's files for tests (ORVEX5.INI, templates, species
// list, usage log), and a fresh installation of the built program for tests
// that run it as a separate process, so that the run's in-use marks, index
// files, temporary files and log entries stay out of the build tree.
#include <string>

namespace orvex::testsupport {

// The data directory of the shipped text files (tools/data).
std::string shipped_data_dir();

// The program files in `dir`: copied from those the build wrote once for
// the tests (writing the species list again for each test would cost far
// more), the INI written for `dir` (work path `dir`/tmp).  Where the build
// wrote none, they are written from the shipped texts in `data_dir`.
void put_program_files(const std::string& dir, const std::string& data_dir);

// The program file of the build tree `build_dir` put into `bin_dir`; its
// path, empty after a failure (reported to the test).
std::string install_program_file(const std::string& build_dir, const std::string& bin_dir);

// Installs the program of the build tree `build_dir` into `dir`/bin and
// returns that directory; empty after a failure (reported to the test).
std::string install_program(const std::string& build_dir, const std::string& dir);

}  // namespace orvex::testsupport
