#pragma once
// The screens of the export formats written here, each around its writer:
// the Cornell screen with its transformation form and header-field browse,
// the tab-separated raw table with its option screen, the transposed table,
// and the TWINSPAN order import.  All work on raw_table() of the export
// menu and return to it.
#include <string>
#include <string_view>

#include "frame/output_file.h"

namespace orvex::exports {

void EXPCORNELL();
// The header-data variant after the title has been chosen; writes the file
// `dos_name` (or nothing when the browse is left with Esc but the title).
void EXPCEPKOPF(const std::string& dos_name, const std::string& title);
void EXPEXCEL2();
void EXPTRANSPO();
void IMPORTTWI();

// The output-file dialog and writer every format uses.
using frame::default_output_path;
using frame::OUTFILE;
using frame::OUTFILTEST;
using frame::output_file_name;
inline int write_export_file(const std::string& dos_name, std::string_view bytes) {
  return frame::write_output_file(dos_name, bytes);
}

// Shows the end of a text file's contents on a cleared screen, as the
// console would after echoing all of it (the last `rows` lines).
void show_text_tail(std::string_view bytes, int rows = 20);

}  // namespace orvex::exports
