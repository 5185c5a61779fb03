#pragma once
// A temporary directory of one test: made fresh under $ORVEX_TEST_TMP (ctest
// sets it to build-test/test-tmp) or the system's temporary directory, and
// removed with everything in it when the object goes.  With
// ORVEX_KEEP_TEST_TMP set, a failed test's directory is kept and named.
#include <string>
#include <string_view>

namespace orvex::testsupport {

class TempDir {
 public:
  // The directory's name begins with `prefix`.
  explicit TempDir(std::string_view prefix);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // A path inside the directory.
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// Removes a tree even where a test took away read, write or search
// permission from parts of it.
void remove_tree(const std::string& path);

}  // namespace orvex::testsupport
