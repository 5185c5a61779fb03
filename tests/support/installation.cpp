#include "support/installation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "support/outside_programs.h"

namespace fs = std::filesystem;

namespace orvex::testsupport {

std::string install_program(const std::string& build_dir, const std::string& dir) {
  const fs::path bin = fs::path(dir) / "bin";
  std::error_code ec;
  fs::create_directories(bin, ec);
  // A link where the file system allows one: the sanitizer build's program
  // file is large.
  fs::create_hard_link(fs::path(build_dir) / "bin" / "orvex", bin / "orvex", ec);
  if (ec) fs::copy_file(fs::path(build_dir) / "bin" / "orvex", bin / "orvex", ec);
  if (ec) {
    ADD_FAILURE() << "cannot install the program: " << ec.message();
    return {};
  }
  const CommandResult gen =
      run_command(shell_quote(build_dir + "/tools/orvex_gen") + " program " + shell_quote(bin.string()));
  if (gen.exit_code != 0) {
    ADD_FAILURE() << "orvex_gen: " << gen.output;
    return {};
  }
  return bin.string();
}

}  // namespace orvex::testsupport
