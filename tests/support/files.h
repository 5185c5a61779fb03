#pragma once
// A file's bytes for comparing outputs in tests.
#include <fstream>
#include <iterator>
#include <string>

namespace orvex::testsupport {

// The whole file; empty when it cannot be read.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace orvex::testsupport
