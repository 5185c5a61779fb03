#pragma once
// Bringing relevés in from outside into the open file set: the import menu,
// another file set of this program, a predecessor table, and a
// species-by-relevé matrix as a dBase table or delimited text.  Every import
// checks everything before it writes, and then writes all of it or nothing:
// a transfer cut off (a killed program, a full disk, an error screen) leaves
// the file set as it was before the import.
#include <string>

namespace orvex::import {

// The import menu (the relevé list's I and the main menu's " Import").
void O5IMPORT();

// Another file set of this program, table by table.
void IMPORTO5();

// A predecessor table (*.auf, *.dbf), line by line.
void IMPORTO4();
// The predecessor chooser: the chosen file's name with the table open in
// area 8, or empty.
std::string LADEN(int top, int left, int bottom, int right);
// The predecessor analysis and conversion of the table in area 8, named
// `file_name`, with the confirmed project code.
void AUF_ANALYS(const std::string& file_name, const std::string& project);

// A matrix as a dBase table, and as delimited text through CSV-O4.DBF.
void IMPORTDBF();
void IMPORTCSV();
// The conversion of the matrix open in area 8; closes it at the end.
void IMPORTDB1();

// The name of the work table of the delimited-text import.
inline constexpr const char* kCsvWorkTable = "CSV-O4.DBF";

}  // namespace orvex::import
