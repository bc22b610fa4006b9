#include "lab/cli/recording_options.hpp"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>

#include "lab/cli/option_checks.hpp"
#include "lab/failure.hpp"

namespace vibfrf::lab {
namespace {

using option_checks::point;

const CLI::Validator trigger_level(
    [](std::string& text) -> std::string {
      return parse_trigger(text) ? std::string()
                                 : "must be a force in N above 0 (50) or a percentage of the "
                                   "largest force sample above 0 and at most 100 (10%), not " +
                                       text;
    },
    "", "trigger");

CLI::Validator seconds(bool zero_allowed) {
  return CLI::Validator(
      [zero_allowed](std::string& text) -> std::string {
        double value = 0;
        const bool ok = CLI::detail::lexical_cast(text, value) && std::isfinite(value) &&
                        (zero_allowed ? value >= 0 : value > 0);
        return ok ? std::string()
                  : std::string("must be a time in s ") +
                        (zero_allowed ? "of 0 or more" : "above 0") + ", not " + text;
      },
      "", "seconds");
}

}  // namespace

std::optional<TriggerLevel> parse_trigger(std::string_view text) {
  TriggerLevel level;
  level.by_fraction = !text.empty() && text.back() == '%';
  if (level.by_fraction) text.remove_suffix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value) || !(value > 0)) return std::nullopt;
  if (level.by_fraction && value > 100) return std::nullopt;
  level.value = level.by_fraction ? value / 100.0 : value;
  return level;
}

void add_recording_options(CLI::App& cmd, AverageOptions& o, CLI::Option* uff) {
  auto* force_point =
      cmd.add_option("--force-point", o.force_point,
                     "where the force was measured, NODE:DIR, for frf.uff (universal files name "
                     "their own)")
          ->check(point)
          ->type_name("NODE:DIR")
          ->default_str(o.force_point);
  auto* response_point =
      cmd.add_option("--response-point", o.response_points,
                     "where the response was measured, NODE:DIR, for frf.uff; once per response, "
                     "or once for the first with the nodes counting up (default 2:+Z)")
          ->check(point)
          ->expected(1)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
          ->type_name("NODE:DIR");
  uff->excludes(force_point)->excludes(response_point);
  auto* continuous = cmd.add_flag("--continuous", o.continuous,
                                  "each input is one long recording of several impacts, cut into "
                                  "hits by the force");
  cmd.add_option("--pretrigger", o.pretrigger,
                 "with --continuous: a hit starts this long before its trigger (default 0.01)")
      ->check(seconds(true))
      ->type_name("S")
      ->needs(continuous);
  cmd.add_option("--trigger", o.trigger,
                 "with --continuous: the force level that starts an impact, in N (50) or as a "
                 "percentage of the largest force sample (10%)")
      ->check(trigger_level)
      ->type_name("LEVEL")
      ->default_str(o.trigger)
      ->needs(continuous);
  cmd.add_option("--length", o.length,
                 "with --continuous: the length of every hit (default: the shortest interval "
                 "between consecutive impacts)")
      ->check(seconds(false))
      ->type_name("S")
      ->needs(continuous);
  cmd.add_option("--holdoff", o.holdoff,
                 "with --continuous: a trigger this close to the one before belongs to its impact "
                 "(default 0.1)")
      ->check(seconds(true))
      ->type_name("S")
      ->needs(continuous);
}

MeasurementPoints measurement_points(const AverageOptions& o, const Recordings& recordings) {
  MeasurementPoints points;
  if (!recordings.points.empty()) {
    points.force = recordings.points.front();
    points.responses.assign(recordings.points.begin() + 1, recordings.points.end());
    return points;
  }
  points.force = *parse_dof(o.force_point);
  const std::size_t responses = recordings.response_labels.size();
  const std::vector<std::string> given =
      o.response_points.empty() ? std::vector<std::string>{"2:+Z"} : o.response_points;
  if (given.size() == 1) {
    const Dof first = *parse_dof(given.front());
    for (std::size_t k = 0; k < responses; ++k)
      points.responses.push_back({first.node + static_cast<long>(k), first.direction});
  } else if (given.size() == responses) {
    for (const std::string& text : given) points.responses.push_back(*parse_dof(text));
  } else {
    throw command_line_error("--response-point is given " + std::to_string(given.size()) +
                             " times but the inputs hold " + std::to_string(responses) +
                             " responses; give it once (the nodes then count up from it) or once "
                             "for every response");
  }
  return points;
}

}  // namespace vibfrf::lab
