// The program as main() runs it: the start sequence, with every failure
// that no procedure handled on the spot routed to its error screen.
#include "program_entry.h"

#include <exception>

#include "export/export_menu.h"
#include "fileset/backup.h"
#include "frame/error_screens.h"
#include "frame/frame.h"
#include "indicator/indicator.h"
#include "import/import.h"
#include "releve/releve_list.h"
#include "releve/species_view.h"

namespace orvex {

namespace {

// The relevé list reaches the modules above it through these procedures.
void install_list_actions() {
  releve::ListActions& a = releve::list_actions();

  // Relevé data by species.
  a.species_view = [] { releve::ARTANSICHT(); };

  // Export menu.
  a.export_menu = [] { return exports::O5EXPOR3(); };

  // Indicator values.  The function opens its table in area 1, where the
  // shared species list is open: CLOSEO5X clears the list's in-use mark
  // first, as the normal exit does, since the program ends without the
  // shutdown when the function returns.
  a.indicator = [] {
    frame::CLOSEO5X();
    indicator::O5ZEIGW();
    return true;
  };

  // Import menu.
  a.import_menu = import::O5IMPORT;

  // Backup copy.
  a.backup = [] { fileset::SICHKOPIE(); };
}

}  // namespace

void program_entry(int, char**) {
  install_list_actions();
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
