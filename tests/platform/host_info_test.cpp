#include "platform/host_info.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/dos_path.h"
#include "platform/drives.h"
#include "platform/file_ops.h"

namespace orvex::platform {
namespace {

TEST(HostInfo, StationNumberFromTheEnvironment) {
  struct Case {
    const char* value;  // nullptr = unset
    int station;
  };
  const Case cases[] = {{nullptr, 0}, {"7", 7}, {"9999", 9999}, {"10000", 0},
                        {"-1", 0},    {"x", 0}, {"3a", 0},      {"", 0}};
  for (const Case& c : cases) {
    if (c.value) {
      ::setenv("ORVEX_STATION", c.value, 1);
    } else {
      ::unsetenv("ORVEX_STATION");
    }
    EXPECT_EQ(station_number(), c.station) << (c.value ? c.value : "(unset)");
  }
  ::unsetenv("ORVEX_STATION");
}

TEST(HostInfo, FreeMemoryIsPositive) { EXPECT_GT(free_memory_kb(), 0); }

TEST(HostInfo, LoginNameIsKnownWithOrWithoutAPasswordEntry) {
  // Containers often run under a user id without a password entry; the
  // environment then names the user.
  const char* old = std::getenv("LOGNAME");
  std::string saved = old ? old : "";
  ::setenv("LOGNAME", "botanik", 1);
  EXPECT_FALSE(login_name().empty());
  if (old) {
    ::setenv("LOGNAME", saved.c_str(), 1);
  } else {
    ::unsetenv("LOGNAME");
  }
}

TEST(HostInfo, ProgramDirectoryIsADosNameOfTheProgramsDirectory) {
  init_drives("", "/");
  std::string dir = program_dir();
  ASSERT_GE(dir.size(), 3u);
  EXPECT_EQ(dir.substr(0, 3), "C:\\");
  EXPECT_EQ(dir.back(), '\\');
  std::string exe = program_file();
  std::string name = exe.substr(exe.find_last_of('/') + 1);
  EXPECT_EQ(resolve_path(dir + name), exe);
  EXPECT_TRUE(file_exists(dir + name));
  reset_drives();
}

}  // namespace
}  // namespace orvex::platform
