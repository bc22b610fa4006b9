// The options of `average` for universal files, continuous recordings and the measurement points
// that frf.uff names, and what the command makes of them.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "lab/cli/average_command.hpp"
#include "lab/io/dof.hpp"
#include "lab/io/recordings.hpp"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace vibfrf::lab {

// --force-point, --response-point, --continuous and its options. `uff` is the --uff option, which
// excludes the points: universal files name their own.
void add_recording_options(CLI::App& average, AverageOptions& options, CLI::Option* uff);

// "--trigger": "50" (N) or "10%" (of the largest force sample).
struct TriggerLevel {
  bool by_fraction = true;
  double value = 0.1;  // the fraction, or N
};
std::optional<TriggerLevel> parse_trigger(std::string_view text);

// Where the force and each response were measured: the recordings' own points (universal files),
// or --force-point and --response-point. One --response-point for several responses: the nodes
// count up from it, in the same direction. Throws a command-line Failure when --response-point is
// given neither once nor once per response.
struct MeasurementPoints {
  Dof force;
  std::vector<Dof> responses;
};
MeasurementPoints measurement_points(const AverageOptions& options, const Recordings& recordings);

}  // namespace vibfrf::lab
