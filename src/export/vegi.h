#pragma once
// VEGI (8-character variant): per relevé its code, then one line per species
// line with an upper-cased species code carrying a layer digit and a cover
// code, closed by "/"; and a names file for the codes.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "export/export_sources.h"
#include "export/raw_table.h"

namespace orvex::exports {

// The layer digit of every internal letter A..J.  Letters with a user layer
// code are offered for editing; the others keep their default.
struct VegiDigits {
  std::array<char, 10> digit{};
  VegiDigits();  // the defaults
  char of(char letter) const;
  void set(char letter, char d);
};

// The default digit of a letter: its place in the alphabet (A = 1 ... I = 9),
// G (mosses and lichens) 9, J "*".
char default_vegi_digit(char letter);

// The layers with a user code, in the order of STRSKALA: (letter, user code).
std::vector<std::pair<char, char>> vegi_layers(const FileSetFacts& facts);

// Upper-cased: the code's eight characters for the herb layer F, else its
// first seven and the layer's digit.
std::string vegi_code(std::string_view spcode, char str, const VegiDigits& digits);

// r -> "-", 2a -> "a", 2b -> "b", 2m -> "m" (by the leading characters,
// case-sensitively); anything else the cover value without trailing blanks.
std::string vegi_cover(std::string_view deck);

// The data file: the title, "8", "1", "1", "1", then per included relevé its
// code, its lines whose raw-table row is not excluded, and "/".  `src` needs
// the lines.
std::string vegi_data_text(const RawTable& table, const ExportSources& src, const std::string& title,
                           const VegiDigits& digits);

// The names file: the rows with blank mark in alphabetical order.
std::string vegi_names_text(const RawTable& table, const VegiDigits& digits);

// The names file's proposed name: the data file's name up to and including
// its last dot, then "NAM" ("TEST.ORI" -> "TEST.NAM", "TEST" -> "NAM").
std::string vegi_names_proposal(const std::string& data_name);

// The export screen.
void EXPVEGI();

}  // namespace orvex::exports
