/*
 * Gathers facts about the Linux host: available memory from /proc/meminfo (or sysinfo), the login
 * name from the password database (or environment), a station number from ORVEX_STATION, and the
 * program path from /proc/self/exe. program_dir builds on program_file and dos_name_of; the other
 * functions return 0 or empty on failure.
 */
#include "platform/host_info.h"

#include <pwd.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_path.h"

namespace orvex::platform {

int64_t free_memory_kb() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  int64_t value = 0;
  std::string unit;
  while (in >> key >> value) {
    // Drops the rest of the line (the unit, such as " kB") so the next read starts at the next
    // key.
    std::getline(in, unit);
    if (key == "MemAvailable:") return value;
  }
  struct sysinfo si;
  if (::sysinfo(&si) != 0) return 0;
  // freeram counts mem_unit-sized units, widened first so the product cannot wrap: 2,000,000 units
  // of 4096 bytes give 8,000,000.
  return static_cast<int64_t>(si.freeram) * si.mem_unit / 1024;
}

std::string login_name() {
  std::vector<char> buf(16384);
  struct passwd pw;
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
      found->pw_name && *found->pw_name) {
    return cp437::from_utf8(found->pw_name);
  }
  for (const char* var : {"LOGNAME", "USER"}) {
    const char* v = std::getenv(var);
    if (v && *v) return cp437::from_utf8(v);
  }
  return std::string();
}

int station_number() {
  const char* v = std::getenv("ORVEX_STATION");
  if (!v || !*v) return 0;
  char* end = nullptr;
  long n = std::strtol(v, &end, 10);
  // Trailing characters reject the whole value: "12a" gives 0.
  if (*end != '\0' || n < 0 || n > 9999) return 0;
  return static_cast<int>(n);
}

std::string program_file() {
  std::vector<char> buf(4096);
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return std::string();
  return std::string(buf.data(), static_cast<size_t>(n));
}

std::string program_dir() {
  std::string exe = program_file();
  size_t slash = exe.find_last_of('/');
  // "/opt/bin/orvex" gives "/opt/bin"; "/orvex" gives "/".
  std::string dir = (slash == std::string::npos || slash == 0) ? "/" : exe.substr(0, slash);
  std::string dos = dos_name_of(dir);
  // A leading '/' means a host path, so it ends in '/' rather than a backslash.
  if (!dos.empty() && dos[0] == '/') return dos.back() == '/' ? dos : dos + "/";
  return dos.back() == '\\' ? dos : dos + "\\";
}

}  // namespace orvex::platform
