#pragma once
// The file chooser: the options tables of the current directory with their
// titles, newest first, and the drive and directory choices.  Changing the
// drive or directory here changes them for the rest of the run.
#include <string>
#include <string_view>
#include <vector>

namespace orvex::fileset {

// DATMAN's answer for "new file set" (key N).
inline constexpr const char* kNewFileSet = "<<>>";
inline constexpr int kMaxFileSets = 200;
inline constexpr int kMaxDirectories = 100;

// The full-screen file list.  Returns the chosen ".O5O" file name (current
// directory), kNewFileSet, or empty for Esc.  Choosing the line
// "(keine Dateien)" returns a name that does not exist.
std::string DATMAN();

// Callback of the file list: Enter 1 (choose), V/L/N (either case) or Esc 0
// (end), any other key 2 (continue).
int DATEIWAHLF(int mode, int item, int row);

// Drive choice in a shadowed box; makes the chosen drive current and returns
// its letter, or empty.
std::string LAUFWAHL(int top, int left, int bottom, int right);

// Directory choice in a shadowed box; changes into the chosen directory
// ("[..]" = parent) and returns its name, or empty.
std::string VERZWAHL(int top, int left, int bottom, int right);

// The sort key of a list line: date "yyyy.mm.dd" and time "hh:mm:ss" joined
// and complemented byte by byte, so ascending keys mean newest first.
std::string chooser_sort_key(std::string_view date, std::string_view time);

// The file list's lines in display order (what DATMAN shows), read from the
// current directory: "(keine Dateien)" alone when there is none.
std::vector<std::string> file_list_lines();

}  // namespace orvex::fileset
