#pragma once
// "Dateien packen" of the options menu: deleted records removed for good.
namespace orvex::fileset {

// Packs the shared species list (only under a file lock), the internal
// species list, the relevé table and the relevé data (free lines dropped),
// with the console messages of the menu item.  A species list open for
// shared use is packed only when it can be had exclusively for the moment
// (no other workstation has it open); it is open for shared use again
// afterwards.  The list's title record is never packed away.  Each table is
// packed in a store transaction: a run cut off is undone at the next
// opening, never leaving a record twice.
void pack_files();

}  // namespace orvex::fileset
