#pragma once
// The backup copy of the open file set to another drive (a diskette, on this
// host any drive mapped with ORVEX_DRIVES, such as a USB stick): the five
// tables copied from their work areas with only their visible records, into
// the target drive's current directory.  Index files and the shared species
// list are not copied; opening a set builds its orderings anyway.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::store {
class Area;
}

namespace orvex::fileset {

// The work areas copied, in this order: internal species list, relevé
// table, header definitions, options, relevé data.
inline constexpr int kBackupAreas[] = {3, 4, 5, 6, 7};

// Bytes the target must have free: the byte sizes of the open tables
// (header and every record, deleted ones included) plus 5500.
int64_t backup_required_bytes(const std::vector<uint64_t>& table_sizes);

// "B:PROJ.O5D": the drive letter, ":", the set's file name up to and
// including its "." (a directory or drive in front of it is dropped), the
// extension.
std::string backup_target(char drive, std::string_view set_file_name, std::string_view ext);

// Copies the visible records of the table in `source` (in its controlling
// order, same structure) to the table `target` (DOS name).  The copy is
// written under a temporary name beside the target, synced, and only then
// renamed over it: a full disk or a medium pulled half-way never leaves a
// table that looks like a finished copy (the temporary file is removed, or,
// when the medium is gone, was never the target's name).  Failures are the
// engine's (DiskFull, WriteError, OpenError) for the error screens.
void copy_table_safely(store::Area& source, const std::string& target);

// The dialog of the relevé list's main menu, " Sicherungskopie auf
// Diskette".  Leaves the box on the screen; the caller redraws and puts the
// relevé table back on the relevé that was current.
void SICHKOPIE();

}  // namespace orvex::fileset
