#pragma once
// The program's clock.  Dates and times that the program writes (lists,
// table headers, protocols) come from here; the environment variable
// ORVEX_CLOCK=YYYY-MM-DDThh:mm:ss fixes them, so that a run can be repeated
// byte for byte.
#include <ctime>
#include <optional>
#include <string_view>

namespace orvex::platform {

// The local date and time now, or the fixed one of ORVEX_CLOCK.
std::tm local_now();

// ORVEX_CLOCK's format parsed; nothing when the text is not a valid
// date and time.
std::optional<std::tm> parse_clock(std::string_view text);

}  // namespace orvex::platform
