// orvex: entry point.  Front-end selection and the program's end are handled
// here; the program itself starts in program_entry().
#include <cstdio>

#include "program_entry.h"

int main(int argc, char** argv) {
  try {
    orvex::program_entry(argc, argv);
  } catch (const orvex::ProgramExit& e) {
    return e.code;
  }
  return 0;
}
