#pragma once
// Running other programs from tests: a shell command's output, and Debian's
// Python with its dBase reader (python3-dbfread, installed by `make test`)
// as the outside reader of the tables the program writes.  The reader is
// always /usr/bin/python3, never the python3 first on PATH.
#include <string>
#include <string_view>
#include <vector>

namespace orvex::testsupport {

// `s` in single quotes for the shell.
std::string shell_quote(std::string_view s);

struct CommandResult {
  int exit_code = -1;  // -1: did not run or did not end normally
  std::string output;  // standard output and standard error together
};

// Runs `command` with /bin/sh.
CommandResult run_command(const std::string& command);

// Runs a Python program with `args` as sys.argv[1:].
CommandResult run_python(std::string_view program, const std::vector<std::string>& args = {});

// Reads every record of every table with the outside reader (code page 437,
// undecodable bytes an error).  Empty when all of them read; otherwise the
// reader's complaint, so that a missing reader is a failure too.
std::string dbfread_problems(const std::vector<std::string>& tables);

}  // namespace orvex::testsupport
