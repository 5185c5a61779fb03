#pragma once
// The options menu of the relevé list and its "Dateien packen".
namespace orvex::fileset {

// The options menu; returns to the relevé list after one choice or Esc.
void O5OPTIO3();

// Packs the shared species list (only under a file lock), the internal
// species list, the relevé table and the relevé data (free lines dropped),
// with the console messages of the menu item.  A species list open for
// shared use is packed only when it can be had exclusively for the moment
// (no other workstation has it open); it is open for shared use again
// afterwards.  The list's title record is never packed away.
void pack_files();

}  // namespace orvex::fileset
