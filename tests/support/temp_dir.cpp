/*
 * Makes uniquely named test directories with mkdtemp and removes them on destruction through
 * remove_tree, which gives the owner full permissions across the tree before deleting it.
 */
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace orvex::testsupport {

TempDir::TempDir(std::string_view prefix) {
  const char* base = std::getenv("ORVEX_TEST_TMP");
  // An empty ORVEX_TEST_TMP counts as unset.
  const fs::path dir = base && *base ? fs::path(base) : fs::temp_directory_path();
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::string templ = (dir / (std::string(prefix) + "-XXXXXX")).lexically_normal().string();
  // mkdtemp replaces the six X's in place, hence the writable buffer of templ.
  if (!::mkdtemp(templ.data())) throw std::runtime_error("cannot make a temporary directory in " + dir.string());
  path_ = templ;
}

TempDir::~TempDir() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // Kept only when the variable is set, a test is running and it has failed.
  if (std::getenv("ORVEX_KEEP_TEST_TMP") && test && test->result()->Failed()) {
    std::fprintf(stderr, "kept: %s\n", path_.c_str());
    return;
  }
  remove_tree(path_);
}

void remove_tree(const std::string& path) {
  std::error_code ec;
  // Put back the owner's permissions first, so the whole tree can go.
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Symlinks are skipped so permissions never change on a target outside the tree.
    if (!it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  // Failures here are silent; the error_code overloads never throw.
  fs::remove_all(path, ec);
}

}  // namespace orvex::testsupport
