/*
 * Tests the host facts the program reads: the station number from ORVEX_STATION, free memory, the
 * login name, and the program's directory and file. The login name comes from the password entry
 * when the user id has one, and otherwise from the environment. The second login test checks that
 * path in a forked child running under an unused user id, which sends the name back through a
 * pipe.
 */
#include "platform/host_info.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/dos_path.h"
#include "platform/drives.h"
#include "platform/file_ops.h"
#include "support/environment.h"

namespace orvex::platform {
namespace {

TEST(HostInfo, StationNumberFromTheEnvironment) {
  struct Case {
    const char* value;  // nullptr = unset
    int station;
  };
  // Only plain decimal digits from 0 to 9999 count. Out-of-range, signed, non-numeric,
  // trailing-junk and empty values all give 0.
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

// A user id with a password entry: its name, whatever the environment says.
TEST(HostInfo, LoginNameIsThePasswordEntrysName) {
  const passwd* account = ::getpwuid(::getuid());
  if (!account) GTEST_SKIP() << "the tests run under a user id without a password entry";
  // LOGNAME is set to another name to show that it is ignored when a password entry exists.
  testsupport::ScopedEnv logname("LOGNAME", "botanik");
  EXPECT_EQ(login_name(), account->pw_name);
}

// Containers often run under a user id without a password entry; the
// environment then names the user: LOGNAME, else USER, else nobody.  A child
// process takes such a user id (as root can).
TEST(HostInfo, LoginNameWithoutAPasswordEntryComesFromTheEnvironment) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can take a user id without a password entry";
  // The loop below steps up from 54321 to the first user id without a password entry.
  uid_t unknown = 54321;
  while (::getpwuid(unknown)) ++unknown;
  struct Case {
    const char* logname;  // nullptr: unset
    const char* user;
    const char* expected;
  };
  // An empty LOGNAME counts as unset, and the name comes back in code page 437.
  const Case cases[] = {
      {"botanik", "andere", "botanik"},
      {nullptr, "andere", "andere"},
      {"", "andere", "andere"},
      {nullptr, nullptr, ""},
      {"Jürgen", nullptr, "J\x81rgen"},  // code page 437
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    testsupport::ScopedEnv logname("LOGNAME", c.logname ? std::optional<std::string>(c.logname) : std::nullopt);
    testsupport::ScopedEnv user("USER", c.user ? std::optional<std::string>(c.user) : std::nullopt);
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(pipe_fds[0]);
      // Exit status 2 marks a failed setuid, so the parent's status check fails instead of
      // comparing a wrong name.
      if (::setuid(unknown) != 0) ::_exit(2);
      // The result of the write is ignored, and the parent compares whatever arrives.
      const std::string name = login_name();
      (void)!::write(pipe_fds[1], name.data(), name.size());
      ::_exit(0);
    }
    ::close(pipe_fds[1]);
    // The parent has closed its write end, so read returns 0 once the child exits and the loop
    // ends.
    std::string got;
    char buf[256];
    for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(got, c.expected);
  }
}

TEST(HostInfo, ProgramDirectoryIsADosNameOfTheProgramsDirectory) {
  // C: is mapped to the host root, so every absolute program path has a C: spelling.
  init_drives("", "/");
  std::string dir = program_dir();
  ASSERT_GE(dir.size(), 3u);
  EXPECT_EQ(dir.substr(0, 3), "C:\\");
  EXPECT_EQ(dir.back(), '\\');
  std::string exe = program_file();
  std::string name = exe.substr(exe.find_last_of('/') + 1);
  // The DOS directory plus the host file name must resolve back to the executable.
  EXPECT_EQ(resolve_path(dir + name), exe);
  EXPECT_TRUE(file_exists(dir + name));
  // Restores the mapping from the environment for later tests.
  reset_drives();
}

}  // namespace
}  // namespace orvex::platform
