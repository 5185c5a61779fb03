/*
 * Draws the options box with its nine choices but acts on two of them: the shared species list,
 * opened with the species area selected, and packing of the files. Every other choice, Back
 * included, does nothing. Whatever was chosen, the work area is selected again and the screen
 * cleared before control goes back to the relevé list.
 */
#include "app/options_menu.h"

#include "fileset/packing.h"
#include "fileset/tables.h"
#include "frame/error_screens.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "species/species_list.h"
#include "store/work_areas.h"
#include "ui/dialogs.h"
#include "ui/menu.h"
#include "ui/screen_services.h"

namespace orvex::app {

namespace {

using cp437::lit;
using frame::db;
using frame::settings;

// Menu items by number.
enum Item {
  // Numbered in the order the prompts are added below, and the switch compares the result of run
  // against these numbers.
  kColours = 1,
  kPaths,
  kStandardHeader,
  kNewFileOptions,
  kHeaderStructure,
  kInternalList,
  kSharedList,
  kPack,
  kBack,
};

}  // namespace

void O5OPTIO3() {
  frame::RoutineScope routine("O5OPTIO3", __LINE__);
  const frame::Settings& s = settings();
  // 1.
  ui::set_color(s.FARB_AUFKA);
  ui::FLAECHE(4, 11, 22, 60);
  ui::write_at(5, 15, "Optionen:");
  ui::BUTTON3(6, 13, 20, 58, 1);

  // 2.
  ui::write_at(7, 15, lit("───── Programm-Optionen ─────"));
  ui::write_at(13, 15, lit("────── Datei-Optionen ───────"));
  ui::write_at(18, 25, lit("────────"));
  ui::LightBar menu;
  menu.prompt(8, 15, lit("(Farben ändern)"))
      .prompt(9, 15, "(Pfade zu Dateien)")
      .prompt(10, 15, "(Standardkopf bearbeiten)")
      .prompt(11, 15, "(Optionen f. neue Dateien)")
      .prompt(14, 15, "(Kopfdatenstruktur  bearbeiten)")
      .prompt(15, 15, "(Interne Artenliste bearbeiten)")
      .prompt(16, 15, "Externe Artenliste bearbeiten")
      .prompt(17, 15, "Dateien packen")
      .prompt(19, 15, lit("<< Zurück"));

  // 3. The items in parentheses are not built: they lead back to the list.
  switch (menu.run()) {
    case kSharedList:
      db().select(fileset::kAreaSpecies);
      species::species_list_screen();
      break;
    case kPack:
      // 4.
      fileset::pack_files();
      break;
    default:
      break;
  }

  // 5.
  db().select(fileset::kAreaWork);
  // Reselecting the work area just above gives the relevé list its own area back after any choice.
  ui::clear_screen();
}

}  // namespace orvex::app
