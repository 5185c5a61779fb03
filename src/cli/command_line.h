#pragma once
// The command-line mode: `orvex --help`, `orvex --version` and
// `orvex export ...`, which run without any screen.  main() asks here
// first, before it installs a front end.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace orvex::cli {

// Runs the command the arguments (argv without argv[0]) name and returns its
// exit code; nothing when they are for the interactive program (no
// arguments, or the options of the key-script front end).
std::optional<int> run_command_line(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace orvex::cli
