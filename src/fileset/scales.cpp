#include "fileset/scales.h"

namespace orvex::fileset {
char STR_U2H(char) { return ' '; }
char STR_H2U(char) { return ' '; }
bool layer_input_ok(std::string_view) { return false; }
bool cover_input_ok(std::string_view) { return false; }
void OPT_STREDI() {}
void OPT_DECKED() {}
void EINGOPTION(int) {}
}  // namespace orvex::fileset
