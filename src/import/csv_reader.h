#pragma once
// Reading a species-by-relevé matrix as delimited text, the way spreadsheets
// write it: values separated by commas or (German spreadsheets) semicolons,
// text values optionally in double quotes with a doubled quote standing for
// one, lines ended by CR LF, LF or CR, an optional UTF-8 byte-order mark, and
// letters beyond ASCII in UTF-8, Windows-1252 or the program's code page 437.
// The result is code page 437 text, one vector of cells per line.
#include <string>
#include <string_view>
#include <vector>

namespace orvex::import {

enum class TextEncoding { kAscii, kUtf8, kWindows1252, kCp437 };

struct CsvText {
  char separator = ',';
  TextEncoding encoding = TextEncoding::kAscii;
  // One entry per line; lines without any character are left out.
  std::vector<std::vector<std::string>> rows;
};

// The separator of a file: ";" when the first line holds more semicolons
// than commas outside quotes, "," otherwise.
char detect_separator(std::string_view first_line);

// How the bytes (after a byte-order mark) are encoded: ASCII when no byte is
// above 127; UTF-8 when every sequence is valid UTF-8; otherwise code page 437
// when every byte above 127 is one of the code page's German letters
// (ä ö ü Ä Ö Ü ß), which Windows-1252 uses for punctuation or other letters;
// otherwise Windows-1252.
TextEncoding detect_encoding(std::string_view bytes);

// One byte of Windows-1252 as code page 437 ('?' where the code page has no
// such character).
unsigned char cp1252_to_cp437(unsigned char byte);

// The whole file's bytes to rows of code page 437 cells.  Reading stops at
// byte 26.  A quoted value runs to its closing quote (line breaks inside it
// become blanks); an unquoted value runs to the next separator with the
// blanks around it kept off.
CsvText read_csv(std::string_view bytes);

}  // namespace orvex::import
