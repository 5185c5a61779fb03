#pragma once
// Exit codes of the command-line mode and the failure that carries one.
#include <string>

namespace orvex::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the export could not be made
inline constexpr int kExitUsage = 2;   // bad command line
inline constexpr int kExitInUse = 4;   // the file set is held by another program

// Ends a command with a message (UTF-8, one line, without "orvex: ").
struct Failure {
  int code = kExitFailed;
  std::string message;
};

}  // namespace orvex::cli
