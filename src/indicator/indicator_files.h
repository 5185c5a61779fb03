#pragma once
// The files of the indicator-value function that an installation ships: the
// two empty templates O5ZwA.O5Y (assignment table) and O5ZwD3.O5Y (result
// table), and a small example indicator-value table for the demo file set's
// species.  The build-time tool writes them into the program directory (and
// the example table into the demo workspace) with the functions of
// tools/templates/indicator_templates.h; tests use the same functions.
//
// The example table is named as the function's default table, Zwerte94.o5z,
// so that the function finds it in the demo workspace and, as the fallback,
// in the program directory.  Its title says that it holds invented example
// values, not the published ones.  All directory arguments are host paths.
#include <string>

namespace orvex::indicator {

inline constexpr const char* kDefaultTableName = "Zwerte94.o5z";
inline constexpr const char* kExampleData = "indicator_demo.txt";

}  // namespace orvex::indicator
