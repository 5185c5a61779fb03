#pragma once
// A scratch directory per test and small helpers shared by the table tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "store/work_areas.h"
#include "support/files.h"
#include "support/outside_programs.h"
#include "support/temp_dir.h"

namespace orvex::store::testing {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp_ = std::make_unique<testsupport::TempDir>("store");
    dir_ = tmp_->path();
  }
  void TearDown() override {
    areas_.close_all();
    tmp_.reset();
  }

  // Host path inside the scratch directory (host paths starting with "/"
  // pass through the DOS name resolution unchanged).
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  static void spit(const std::string& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // Runs the outside reader's Python with a program; its output.
  static std::string python(const std::string& program) { return testsupport::run_python(program).output; }

  // A table of names with a number, records given as (name, number, deleted).
  void make_names(const std::string& file, const std::vector<std::tuple<std::string, double, bool>>& rows) {
    make_names_at(path(file), rows);
  }
  // The same table at a host path of its own.
  void make_names_at(const std::string& host_path,
                     const std::vector<std::tuple<std::string, double, bool>>& rows) {
    areas_.create(host_path, {{"ARTNAME", 'C', 20, 0}, {"STET", 'N', 5, 0}});
    Area& a = areas_.current();
    for (const auto& [name, num, del] : rows) {
      a.append_blank();
      a.replace("ARTNAME", name);
      a.replace("STET", num);
      if (del) a.delete_record();
    }
  }

  std::unique_ptr<testsupport::TempDir> tmp_;
  std::string dir_;
  WorkAreas areas_;
};

}  // namespace orvex::store::testing
