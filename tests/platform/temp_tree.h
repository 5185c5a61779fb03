#pragma once
// A scratch directory tree for the drive, path and file tests.  Each test gets
// its own temporary directory, removed afterwards.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/drives.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace orvex::platform::testing {

class TempTree : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp_ = std::make_unique<testsupport::TempDir>("platform");
    root_ = tmp_->path();
  }

  void TearDown() override {
    tmp_.reset();  // read and write permission put back, so the whole tree goes
    reset_drives();
  }

  // Host path below the tree.
  std::string host(const std::string& rel) const { return rel.empty() ? root_ : root_ + "/" + rel; }

  void mkdir(const std::string& rel) const { std::filesystem::create_directories(host(rel)); }

  void write(const std::string& rel, const std::string& content = "x") const {
    std::ofstream(host(rel), std::ios::binary) << content;
  }

  std::string read(const std::string& rel) const { return testsupport::read_file(host(rel)); }

  bool exists(const std::string& rel) const {
    struct stat st;
    return ::lstat(host(rel).c_str(), &st) == 0;
  }

  // Sets a file's modification time to a local date and time.
  void touch(const std::string& rel, int y, int mo, int d, int h, int mi, int s) const {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    struct timespec ts[2];
    ts[0].tv_sec = ts[1].tv_sec = std::mktime(&tm);
    ts[0].tv_nsec = ts[1].tv_nsec = 0;
    ::utimensat(AT_FDCWD, host(rel).c_str(), ts, 0);
  }

  std::unique_ptr<testsupport::TempDir> tmp_;
  std::string root_;
};

}  // namespace orvex::platform::testing
