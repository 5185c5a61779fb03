// orvex_gen: writes the files the program ships, from the definitions in
// code and the text data of tools/data.
//
//   orvex_gen program DIR [--data DATADIR]   ORVEX5.INI, the five templates,
//                                            ORVEX5.O5X and log/orvex5.log
//   orvex_gen demo DIR [--data DATADIR]      a demo workspace: ORVEX5.INI and
//                                            the file set DEMO
//
// Paths stored in the tables are DOS names under the drive table of
// ORVEX_DRIVES (by default C: is the host root).
#include <cstdio>
#include <exception>
#include <string>

#include "templates/templates.h"
#include "platform/drives.h"

#ifndef ORVEX_DATA_DIR
#define ORVEX_DATA_DIR "tools/data"
#endif

namespace {

int usage() {
  std::fprintf(stderr, "usage: orvex_gen program|demo DIR [--data DATADIR]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) return usage();
  const std::string mode = argv[1];
  const std::string dir = argv[2];
  std::string data = ORVEX_DATA_DIR;
  if (argc == 5) {
    if (std::string(argv[3]) != "--data") return usage();
    data = argv[4];
  }
  try {
    orvex::platform::reset_drives();
    if (mode == "program") {
      orvex::fileset::write_program_files(dir, data);
      std::printf("orvex_gen: program files written to %s\n", dir.c_str());
    } else if (mode == "demo") {
      const int n = orvex::fileset::write_demo(dir, data);
      std::printf("orvex_gen: demo workspace with %d relevés written to %s\n", n, dir.c_str());
    } else {
      return usage();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvex_gen: %s\n", e.what());
    return 1;
  }
  return 0;
}
