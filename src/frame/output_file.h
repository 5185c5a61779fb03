#pragma once
// The output-file dialog and check that the exports and the indicator
// outputs use before they write a file, and the writing of such a file.
#include <string>
#include <string_view>

namespace orvex::ui {
class Form;
}

namespace orvex::frame {

// Output-file dialog at row r, column c: the path field (blank: the current
// drive and directory) and the name field, as wide as the proposed name.
// On return `name` and `path` hold what the user left in the fields.  True
// when the file may be written; it then exists (created empty, or with two
// end-of-file bytes when new).
bool OUTFILE(int r, int c, std::string& name, std::string& path);

// Output-file check of a name and path without the form: the validity test,
// the overwrite question and the creation, with their messages.
bool OUTFILTEST(int r, int c, const std::string& name, const std::string& path);

// The full DOS name the exports write: the trimmed path, a backslash when it
// needs one, and the trimmed name.
std::string output_file_name(const std::string& name, const std::string& path);

// The dialog with fields the calling export has already placed in `form`
// (a title, transformation values): they are edited together with the path
// and the name.  Exports stuff Enter keys to start on the name field.
bool OUTFILE(int r, int c, std::string& name, std::string& path, ui::Form& form);

// The current drive, ":" and the current directory, padded to the path
// field's 60 characters.
std::string default_output_path();

// Writes an output file in one piece through the file seam (created or
// emptied first); 0 or the DOS error code.
int write_output_file(const std::string& dos_name, std::string_view bytes);

}  // namespace orvex::frame
