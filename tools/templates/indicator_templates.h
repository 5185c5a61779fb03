#pragma once
// Build-time writers of the indicator-value function's shipped files (see
// indicator/indicator_files.h for their names).
#include <string>

#include "indicator/indicator_files.h"

namespace orvex::indicator {

// O5ZwA.O5Y and O5ZwD3.O5Y in `dir`.
void write_indicator_templates(const std::string& dir);

// `dir`/Zwerte94.o5z from `data_dir`/indicator_demo.txt (name|layer|L|T|K|F|R|N,
// UTF-8, "#" comments): the title record first, then the entries.  Returns
// the number of entries.
int write_example_table(const std::string& dir, const std::string& data_dir);

}  // namespace orvex::indicator
