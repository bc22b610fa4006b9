// From `average`'s command line to the hits it averages and the settings it averages them with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lab/cli/average_command.hpp"
#include "lab/estimate/average.hpp"
#include "lab/failure.hpp"
#include "lab/io/dof.hpp"

namespace vibfrf::lab {

// The hits of a run, all of one rate and length, with their responses' labels.
struct HitSet {
  std::vector<Hit> hits;
  double fs = 0;
  std::vector<std::string> response_labels;
  Dof force_point;  // where the force and each response were measured (frf.uff)
  std::vector<Dof> response_points;
};

// "1,2,3" into {1, 2, 3}: at least three column numbers from 1; empty when the text is not that.
std::vector<std::size_t> parse_columns(std::string_view text);

AverageSettings average_settings(const AverageOptions& options);

// Reads the inputs the options name. Throws Failure: status 2 when the command line names no
// input or unequal numbers of force and response files, 3 when an input cannot be used (the file,
// the line and the reason), when hits differ in rate or length (naming both), or when a force is
// zero throughout.
HitSet read_hits(const AverageOptions& options);

// The failure of a run in which every hit was left out, saying why each was.
Failure no_hit_left(const HitSet& set, const Average& result);

}  // namespace vibfrf::lab
