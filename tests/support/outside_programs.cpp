/*
 * Builds shell command lines and runs them through popen, collecting the combined output and exit
 * code; run_python and dbfread_problems build on run_command.
 */
#include "support/outside_programs.h"

#include <sys/wait.h>

#include <cstdio>

namespace orvex::testsupport {

std::string shell_quote(std::string_view s) {
  std::string out = "'";
  // Each quote closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

CommandResult run_command(const std::string& command) {
  CommandResult r;
  // exec 2>&1 merges standard error into the pipe for the whole command.
  FILE* p = ::popen(("exec 2>&1; " + command).c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int status = ::pclose(p);
  // exit_code stays -1 when pclose fails or the shell ended by a signal.
  if (status != -1 && WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  return r;
}

CommandResult run_python(std::string_view program, const std::vector<std::string>& args) {
  std::string cmd = "/usr/bin/python3 -c " + shell_quote(program);
  for (const std::string& a : args) cmd += " " + shell_quote(a);
  return run_command(cmd);
}

std::string dbfread_problems(const std::vector<std::string>& tables) {
  const CommandResult r = run_python(
      "import sys, dbfread\n"
      "for p in sys.argv[1:]:\n"
      "    list(dbfread.DBF(p, encoding='cp437', char_decode_errors='strict'))\n",
      tables);
  // Exit 0 with any output, such as a warning, still counts as a problem.
  if (r.exit_code == 0 && r.output.empty()) return {};
  return r.output.empty() ? "exit code " + std::to_string(r.exit_code) : r.output;
}

}  // namespace orvex::testsupport
