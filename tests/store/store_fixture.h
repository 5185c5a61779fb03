#pragma once
// A scratch directory per test and small helpers shared by the table tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "store/work_areas.h"

namespace orvex::store::testing {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("ORVEX_TEST_TMP");
    std::filesystem::path root = base ? base : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(root);
    std::string tmpl = (root / "store-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    areas_.close_all();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Host path inside the scratch directory (host paths starting with "/"
  // pass through the DOS name resolution unchanged).
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  static std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void spit(const std::string& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // Runs /usr/bin/python3 with a script, returns its stdout.
  std::string python(const std::string& script) const {
    std::string file = path("script.py");
    spit(file, script);
    std::string cmd = "/usr/bin/python3 " + file + " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "popen failed";
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
  }

  // A table of names with a number, records given as (name, number, deleted).
  void make_names(const std::string& file, const std::vector<std::tuple<std::string, double, bool>>& rows) {
    areas_.create(path(file), {{"ARTNAME", 'C', 20, 0}, {"STET", 'N', 5, 0}});
    Area& a = areas_.current();
    for (const auto& [name, num, del] : rows) {
      a.append_blank();
      a.replace("ARTNAME", name);
      a.replace("STET", num);
      if (del) a.delete_record();
    }
  }

  std::string dir_;
  WorkAreas areas_;
};

}  // namespace orvex::store::testing
