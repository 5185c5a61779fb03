// The program as main() runs it: the start sequence, with every failure
// that no procedure handled on the spot routed to its error screen.
#include "app/program_entry.h"

#include <exception>

#include "app/options_menu.h"
#include "export/export_menu.h"
#include "fileset/backup.h"
#include "fileset/fileset.h"
#include "frame/error_screens.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "import/import.h"
#include "indicator/indicator.h"
#include "releve/releve_list.h"
#include "releve/species_view.h"
#include "ui/dialogs.h"
#include "ui/screen_services.h"

namespace orvex {

namespace app {

// The relevé list reaches the modules above it through these procedures.
void install_list_actions() {
  releve::ListActions& a = releve::list_actions();

  // Options menu (it reaches the species list, which lies above the list's
  // own layer).
  a.options_menu = [] { O5OPTIO3(); };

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

// Settings, title screen and configuration, layer descriptions, the title
// frame, the file-set dialogue, then the relevé list (which ends the program
// through O5QUIT).  A cancelled dialogue clears the screen and ends with 0.
void MAIN4() {
  frame::RoutineScope routine("MAIN4", __LINE__);
  frame::S5INI();
  frame::O5ANCHOR();
  frame::DECKSTR();
  ui::set_color(frame::settings().FARB_N);
  ui::clear_screen();
  ui::BUTTON3(2, 5, 23, 75, 1);
  frame::TITELBILD1();

  routine.at(__LINE__);
  // The relevé list ends the program itself through O5QUIT.
  if (fileset::DATEIOEFFN()) releve::releve_list();
  ui::set_color("w/n");
  ui::clear_screen();
  throw ProgramExit{frame::kOrderlyExit};
}

}  // namespace app

void program_entry(int, char**) {
  app::install_list_actions();
  try {
    app::MAIN4();
  } catch (const ProgramExit&) {
    throw;
  } catch (...) {
    // route_failure lets through what is not a failure of the program (the
    // end of a key script); everything else ends on an error screen.
    frame::route_failure(std::current_exception());
  }
}

}  // namespace orvex
