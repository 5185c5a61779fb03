#pragma once
// The files of the indicator-value function that an installation ships: the
// two empty templates O5ZwA.O5Y (assignment table) and O5ZwD3.O5Y (result
// table), and a small example indicator-value table for the demo file set's
// species.  The build-time tool writes them into the program directory (and
// the example table into the demo workspace); tests use the same functions.
//
// The example table is named as the function's default table, Zwerte94.o5z,
// so that the function finds it in the demo workspace and, as the fallback,
// in the program directory.  Its title says that it holds invented example
// values, not the published ones.  All directory arguments are host paths.
#include <string>

namespace orvex::indicator {

inline constexpr const char* kDefaultTableName = "Zwerte94.o5z";
inline constexpr const char* kExampleData = "indicator_demo.txt";

// O5ZwA.O5Y and O5ZwD3.O5Y in `dir`.
void write_indicator_templates(const std::string& dir);

// `dir`/Zwerte94.o5z from `data_dir`/indicator_demo.txt (name|layer|L|T|K|F|R|N,
// UTF-8, "#" comments): the title record first, then the entries.  Returns
// the number of entries.
int write_example_table(const std::string& dir, const std::string& data_dir);

}  // namespace orvex::indicator
