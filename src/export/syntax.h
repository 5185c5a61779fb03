#pragma once
// SYN-TAX 5.0: a table file of one-digit cover classes (two characters per
// relevé, one line per species and layer), the row labels (species labels)
// and the column labels (relevé codes), each cut into lines of 80.
#include <array>
#include <string>
#include <string_view>

#include "export/raw_table.h"

namespace orvex::exports {

// The digit transformation, in the order its rows are tested.
struct SyntaxDigits {
  enum Index { D_5, D_4, D_3, D_2M, D_2A, D_2B, D_2, D_1, D_KREUZ, D_R, kCount };
  // What a cell begins with for each digit.
  static constexpr std::array<std::string_view, kCount> kPrefix = {"5", "4", "3", "2m", "2a",
                                                                   "2b", "2", "1", "+", "r"};
  std::array<char, kCount> digit = {'9', '8', '7', '4', '5', '6', '5', '3', '2', '1'};
};

// One cell: a blank and the digit of the first row whose text the cell
// (without leading and trailing blanks) begins with, case-sensitively; a
// blank and 0 when none matches or the cell is empty.
std::string SYNTKONV(std::string_view cell, const SyntaxDigits& digits);

struct SyntaxFiles {
  std::string table;          // lines of 2 x ANZAUF characters
  std::string row_labels;     // species labels, ten per line
  std::string column_labels;  // relevé codes, ten per line
  long species = 0;
  long releves = 0;
};

// The three files for the rows with blank exclusion mark in alphabetical
// order and every relevé column.
SyntaxFiles syntax_files(const RawTable& table, const SyntaxDigits& digits);

// Labels of eight characters joined and cut into lines of 80 (the last line
// holds the rest; no line when there is no label).
void label_lines(std::string& out, const std::string& joined);

// The export screen: the digit and file-name form, the three files, the
// summary.  Leaves the table in alphabetical order.
void EXPSYNTAX();

}  // namespace orvex::exports
