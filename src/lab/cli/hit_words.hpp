// What the checks found in a hit, in words for the console and the messages.
#pragma once

#include <string>

#include "lab/cli/average_inputs.hpp"

namespace vibfrf::lab {

// "double hit; overload of the force" and so on: the reasons `--reject auto` leaves a hit out,
// or an empty text when there are none.
std::string reasons_left_out(const HitReport& report, const HitSet& set);

}  // namespace vibfrf::lab
