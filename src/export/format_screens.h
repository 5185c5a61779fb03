#pragma once
// Screen pieces the format screens share: the raised box with a heading and
// the output-file dialog, and writing a text file with its echo.
#include <string>
#include <string_view>
#include <vector>

namespace orvex::exports {

struct ExportFormats;

// The format screens of the text lists, the predecessor table, SYN-TAX,
// TAB/ESPRESSO, MULVA-5 and VEGI for the export menu's slots.
ExportFormats format_screens();

// A raised box from row 4, column 1 to row 23, column 78 with `heading` at
// row 6, column 3, then the output-file dialog at row 15, column 3 with the
// proposed name (padded to the width the export allows).  True when the file
// may be written; `file` then holds the name to write (path and name).  The
// screen is cleared first when `clear` is set.
bool ask_output_file(std::string_view heading, const std::string& proposed, std::string& file,
                     bool clear = false);

// The full name an export writes for a dialog's name and path fields.
std::string export_file_name(const std::string& name, const std::string& path);

// Clears the screen, writes the text file (".TXT" added when the name has no
// dot) and shows its text as the console would.
void write_echoed(const std::string& file, std::string_view content);

// A warning in a shadowed panel in FWARN1 (row 9, column 20 down to the
// OK button under the lines), one line of text per entry from row 10,
// column 22; the screen and colour are restored afterwards.
void message_box(const std::vector<std::string>& lines);

}  // namespace orvex::exports
