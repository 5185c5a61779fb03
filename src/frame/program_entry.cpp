// The program as main() runs it: the start sequence, with every failure
// that no procedure handled on the spot routed to its error screen.
#include "program_entry.h"

#include <exception>

#include "frame/error_screens.h"
#include "frame/frame.h"

namespace orvex {

void program_entry(int, char**) {
  try {
    frame::MAIN4();
  } catch (const ProgramExit&) {
    throw;
  } catch (...) {
    // route_failure lets through what is not a failure of the program (the
    // end of a key script); everything else ends on an error screen.
    frame::route_failure(std::current_exception());
  }
}

}  // namespace orvex
