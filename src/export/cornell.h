#pragma once
// The condensed Cornell files read by TWINSPAN, DECORANA, CANOCO and VTAB,
// and the Cornell-style header-data file.  Writers only: they take the raw
// table and their options and give the file's bytes (lines ending in CR LF,
// one end-of-file byte 26 after the last).  The screens that ask for the
// options are in export_screens.h.
//
// Numbers that do not fit the classic widths (relevé numbers over 999,
// species numbers over 999, values of 100 and more) are not written as
// asterisks: the field is widened just enough and the format line says so,
// since every reader takes the widths from the file's own format line.
// Data that fit give the classic layout byte for byte.
#include <string>
#include <string_view>
#include <vector>

#include "export/raw_table.h"

namespace orvex::exports {

// The cover transformation: a number per leading cover code.
struct CoverTransform {
  double D_5 = 9, D_4 = 8, D_3 = 7, D_2M = 4, D_2A = 5, D_2B = 6, D_2 = 5, D_1 = 3, D_KREUZ = 2, D_R = 1;
};

// The transformed number of a cover value (DECK with its trailing blanks):
// the first of 5, 4, 3, 2m, 2a, 2b, 2, 1, +, r that begins the value, case
// sensitive; 0 for anything else.
double CEPKONV(std::string_view cover, const CoverTransform& t);

// The leading number of a text as dBase's VAL() reads it: leading blanks
// skipped, an optional sign, digits with an optional decimal point; 0 when
// there is none.
double leading_number(std::string_view text);

enum class CornellVariant { kTwinspan, kCanoco, kVtab };

struct CornellOptions {
  CornellVariant variant = CornellVariant::kTwinspan;
  std::string title;         // the first line, written in its full width
  bool transform = true;     // false: the leading number of DECK (blank cover scale)
  CoverTransform cover;
};

// The species-data file: title, format line(s), data lines, "00000",
// species labels (rows with blank mark, species-number order) and relevé
// labels, 80 characters a line.  Selects the alphabetical order.
std::string cornell_species_file(RawTable& table, const CornellOptions& options);

// One exported header field as the header-definition table gives it.
struct CornellHeaderField {
  std::string field_name;
  char type = 'C';           // 'C' or 'N'
  int length = 0;
  int decimals = 0;
  std::string expcode;       // K_EXPCODE in its full field width
};

// The header-data file: the title followed by the exported fields' codes,
// the format line, the number of fields, one line per included relevé with
// its values as stored, in full field width (values[i][k] = relevé i, field k), "00000", the
// code lines and the relevé labels.
std::string cornell_header_file(const std::string& title, const std::vector<CornellHeaderField>& fields,
                                const std::vector<std::vector<std::string>>& values,
                                const std::vector<std::string>& releve_codes);

// Text cut into lines of 80 characters (the last one shorter), each ended
// with CR LF; nothing for an empty text.
std::string label_lines(std::string_view joined);

}  // namespace orvex::exports
