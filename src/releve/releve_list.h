#pragma once
// The relevé list: the program's main screen once a file set is open.  The
// list loop draws the frame and runs a browse over the relevé table; the key
// handler KVFUNC records a one-letter list action and ends the browse, and
// the loop then carries the action out and shows the list again.
#include <functional>
#include <string>

#include "ui/dialogs.h"

namespace orvex::releve {

// Screen state shared with the by-species view, kept for the whole run.
struct ListState {
  // View mode: ' ' normal list, 'K' header panel, 'E' floristic panel.
  char KVIEW1 = ' ';
  // List action chosen by the key handler, ' ' for none.
  char KV_MODUS = ' ';
  // Screen row of the current relevé at the last key-handler call; the
  // next pass of the list puts it back on that row.
  int KV_SCRZEIL = 6;
};
ListState& list_state();

// The list loop.  Never returns: it ends the program through O5QUIT (or the
// indicator module's end).
[[noreturn]] void releve_list();

// The key handler the list's browse calls: (browse mode, column) ->
// 0 end the browse, 1 continue, 2 repaint and continue.
int KVFUNC(int mode, int column);

// Row 22 from column 63: "D:12/C:40/212" (current drive and its free MB,
// drive C's free MB, free memory in KB).
std::string status_text(const ui::FreeSpace& fs);
void KVSTATUS();

// The dialogs and panels of the list, each drawn over the list and restoring
// the screen when done.
void AUFNLOESCH();   // deletes the current relevé (action L)
void AUSWAHL();      // selection dialog (key U)
void GEHEZU();       // "Gehe zu Aufnahme Nr.:" (key G)
void ANSICHT();      // view menu (key A)
void HAUPTMENU();    // main menu (M, Esc)
void KOPFPANEL();    // header panel of the current relevé
void FLORPANEL();    // floristic panel of the current relevé
void TITELEDIT();    // file-set title edited in place (key T)
void FARBEDIT();     // the three list colours edited in place (key F)
// Help screen; also the F1 procedure of forms, menus and browses.
void HILFE();

// List actions carried out by the modules above the relevé list.  The
// program's top layer installs them at start (install_list_actions); an
// action left empty leaves the list as it is.
struct ListActions {
  // R: relevé data by species (the view menu's " Arten alphabetisch ").
  std::function<void()> species_view;
  // X: the export menu; true when it ran (the list then goes back to its
  // first relevé and the current-relevé work table is made anew).
  std::function<bool()> export_menu;
  // Z: the indicator-value module; true when it ran, and the program then
  // ends.  The module takes area 1, so it closes the shared species list
  // (CLOSEO5X) before it opens its own table there.
  std::function<bool()> indicator;
  // I: the import menu.
  std::function<void()> import_menu;
  // The main menu's backup copy to diskette.
  std::function<void()> backup;
  // O: the options menu.
  std::function<void()> options_menu;
};
ListActions& list_actions();

// D: the file-set dialogue.  A failed opening after the old set was closed
// leaves no tables to list, so the dialogue comes again until a set is open;
// Esc with none open ends the program in order.
void open_other_fileset();

}  // namespace orvex::releve
