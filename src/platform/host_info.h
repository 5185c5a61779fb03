#pragma once
// What the program needs to know about the machine it runs on: free working
// memory, the user's login name, the workstation number, the program file.
#include <cstdint>
#include <string>

namespace orvex::platform {

// Free working memory in kilobytes: MemAvailable of /proc/meminfo (what a
// new program could use without swapping), or the kernel's free RAM when that
// line is missing.
int64_t free_memory_kb();

// The login name of the user running the program (code page 437): the
// password entry of the real user id, else LOGNAME, else USER, else empty.
std::string login_name();

// The workstation's station number.  There is no network connection number
// on this host, so it is 0 unless the environment variable ORVEX_STATION
// holds a number from 0 to 9999 (a site can give each workstation its own).
int station_number();

// Host path of the running program file.
std::string program_file();

// The program's directory in DOS spelling with a trailing backslash
// ("C:\opt\orvex\bin\"), ready to have a file name appended; a host path
// ending in "/" when the directory lies below no mapped drive.
std::string program_dir();

}  // namespace orvex::platform
