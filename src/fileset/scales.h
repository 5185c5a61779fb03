#pragma once
// Layer codes and cover scales of the open file set (options table, area 6):
// conversions between the internal layer letters A-J and the user's layer
// codes, the checks species entry applies to layer and cover inputs, the two
// scale dialogs and the options card of species entry.
#include <string>
#include <string_view>

namespace orvex::fileset {

// User layer code -> internal letter (first match in STRDISKRLI wins); a
// code that does not occur gives ' '.
char STR_U2H(char user_code);
// Internal letter -> user code; ' ' when the letter has no code.
char STR_H2U(char internal_letter);

// True when `layer` occurs in STRDISKRLI without its trailing blanks.
bool layer_input_ok(std::string_view layer);
// True when DECKDISKRL is empty or holds " " + trim(cover) + " ".  Leaving
// the cover field upwards is always allowed; that is the caller's test, since
// only the caller knows the key.
bool cover_input_ok(std::string_view cover);

// The layer-scale and cover-scale dialogs; Esc changes nothing.  The cover
// values are read by position (one blank before each), so an empty entry
// keeps its place and is written back as two blanks in a row.
void OPT_STREDI();
void OPT_DECKED();

// The options card of species entry, drawn from `top_row`: one choice
// carried out per call, Esc returns at once.
void EINGOPTION(int top_row);

}  // namespace orvex::fileset
