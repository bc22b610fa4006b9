// What `average` tells on the console: the hits read and used (and why not), fs, N, df, the
// windows, where the coherence stays above 0.9; warnings on standard error.
#pragma once

#include <filesystem>
#include <string>

#include "lab/cli/average_inputs.hpp"
#include "lab/estimate/average.hpp"

namespace vibfrf::lab {

// "rect; force window 0.05; exponential 0.01", as the header lines and the console give them.
std::string windows_text(const WindowSettings& windows);

void print_summary(const HitSet& set, const Average& result, const AverageSettings& settings,
                   const std::filesystem::path& folder);

}  // namespace vibfrf::lab
