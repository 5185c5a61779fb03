#include "support/installation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "templates/templates.h"

namespace fs = std::filesystem;

namespace orvex::testsupport {

namespace {

// The program directory's files as the build wrote them for the tests, or
// empty where the build wrote none.
std::string prepared_program_files() {
#ifdef ORVEX_TEST_PROGRAM_FILES
  std::error_code ec;
  if (fs::exists(fs::path(ORVEX_TEST_PROGRAM_FILES) / fileset::kSpeciesListName, ec)) return ORVEX_TEST_PROGRAM_FILES;
#endif
  return {};
}

}  // namespace

std::string shipped_data_dir() {
#ifdef ORVEX_DATA_DIR
  return ORVEX_DATA_DIR;
#else
  // Two levels above this source file is the source tree.
  return (fs::path(__FILE__).parent_path().parent_path().parent_path() / "tools" / "data").string();
#endif
}

void put_program_files(const std::string& dir, const std::string& data_dir) {
  const std::string prepared = prepared_program_files();
  if (prepared.empty()) {
    fileset::write_program_files(dir, data_dir);
    return;
  }
  for (const auto& e : fs::directory_iterator(prepared)) {
    const std::string name = e.path().filename().string();
    if (name == fileset::kIniName) continue;
    fs::copy(e.path(), fs::path(dir) / name, fs::copy_options::recursive);
  }
  fileset::write_ini(dir, dir + "/tmp");
}

std::string install_program_file(const std::string& build_dir, const std::string& bin_dir) {
  const fs::path program = fs::path(bin_dir) / "orvex";
  std::error_code ec;
  fs::create_directories(bin_dir, ec);
  // A link where the file system allows one: the sanitizer build's program
  // file is large.
  fs::create_hard_link(fs::path(build_dir) / "bin" / "orvex", program, ec);
  if (ec) fs::copy_file(fs::path(build_dir) / "bin" / "orvex", program, ec);
  if (ec) {
    ADD_FAILURE() << "cannot install the program: " << ec.message();
    return {};
  }
  return program.string();
}

std::string install_program(const std::string& build_dir, const std::string& dir) {
  const std::string bin = dir + "/bin";
  if (install_program_file(build_dir, bin).empty()) return {};
  put_program_files(bin, shipped_data_dir());
  return bin;
}

}  // namespace orvex::testsupport
