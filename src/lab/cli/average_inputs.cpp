#include "lab/cli/average_inputs.hpp"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "lab/cli/continuous_inputs.hpp"
#include "lab/cli/hit_words.hpp"
#include "lab/cli/recording_options.hpp"
#include "lab/cli/warning.hpp"
#include "lab/io/number_text.hpp"
#include "lab/io/recordings.hpp"
#include "lab/io/uff_recordings.hpp"

namespace vibfrf::lab {
namespace {

std::vector<std::filesystem::path> paths(const std::vector<std::string>& names) {
  return {names.begin(), names.end()};
}

// The recordings as hits, one each: all must share the first one's rate (within 0.1 %) and its
// length, and hold some force.
HitSet as_hits(Recordings recordings) {
  HitSet set;
  set.response_labels = std::move(recordings.response_labels);
  const Recording& first = recordings.list.front();
  const std::size_t n = first.force.size();
  const std::string versus = "hit 1 (" + first.source + ")";
  set.fs = first.fs;
  for (std::size_t k = 0; k < recordings.list.size(); ++k) {
    Recording& r = recordings.list[k];
    const std::string which = "hit " + std::to_string(k + 1) + " (" + r.source + ")";
    if (r.force.size() != n)
      throw input_error(which, "has " + std::to_string(r.force.size()) + " samples but " + versus +
                                   " has " + std::to_string(n) +
                                   "; the hits of a run must be of one length");
    if (std::abs(r.fs - set.fs) > 1e-3 * set.fs)
      throw input_error(which, "is sampled at " + number_text(r.fs) + " Hz but " + versus + " at " +
                                   number_text(set.fs) +
                                   " Hz; the hits of a run must share their sample rate");
    bool any_force = false;
    for (const double v : r.force) any_force = any_force || v != 0.0;
    if (!any_force) throw input_error(which, "its force is zero in every sample");
    set.hits.push_back(Hit{r.source, r.start_s, std::move(r.force), std::move(r.responses)});
  }
  return set;
}

}  // namespace

std::vector<std::size_t> parse_columns(std::string_view text) {
  std::vector<std::size_t> columns;
  for (;;) {
    const std::size_t comma = text.find(',');
    const std::string_view part = text.substr(0, comma);
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (error != std::errc() || end != part.data() + part.size() || value == 0 || value > 100000)
      return {};
    columns.push_back(value);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (columns.size() < 3) return {};
  return columns;
}

AverageSettings average_settings(const AverageOptions& o) {
  AverageSettings s;
  s.windows.shape = o.window == "hann" ? WindowShape::hann : WindowShape::rect;
  s.windows.force_fraction = o.force_window;
  s.windows.exponential = o.exponential;
  s.form = o.form == "mobility"     ? Form::mobility
           : o.form == "receptance" ? Form::receptance
                                    : Form::accelerance;
  s.response_type = o.response_type == "velocity"       ? ResponseType::velocity
                    : o.response_type == "displacement" ? ResponseType::displacement
                                                        : ResponseType::acceleration;
  s.double_hit_level = o.double_hit;
  s.reject = o.reject == "none" ? Rejection::none : Rejection::automatic;
  return s;
}

HitSet read_hits(const AverageOptions& o) {
  const Scales scales{o.force_scale, o.response_scale};
  Recordings recordings;
  if (!o.table_files.empty()) {
    recordings = read_table_files(paths(o.table_files), parse_columns(o.columns), scales);
  } else if (!o.force_files.empty()) {
    if (o.force_files.size() != o.response_files.size())
      throw command_line_error("--force names " + std::to_string(o.force_files.size()) +
                               " files but --response " + std::to_string(o.response_files.size()) +
                               "; give one force file and one response file for every hit");
    recordings = read_pair_files(paths(o.force_files), paths(o.response_files), scales);
  } else if (!o.uff_files.empty()) {
    recordings = read_uff_files(paths(o.uff_files), scales);
  } else {
    throw command_line_error(
        "average: no input; give --force FILE... --response FILE..., --table FILE... or --uff "
        "FILE...");
  }
  for (const std::string& warning : recordings.warnings) warn(warning);
  if (o.continuous) recordings = cut_recordings(std::move(recordings), o);
  const MeasurementPoints points = measurement_points(o, recordings);
  HitSet set = as_hits(std::move(recordings));
  set.force_point = points.force;
  set.response_points = points.responses;
  return set;
}

Failure no_hit_left(const HitSet& set, const Average& result) {
  std::string why;
  for (std::size_t k = 0; k < result.hits.size(); ++k)
    why += "\n  hit " + std::to_string(k + 1) + ": " + reasons_left_out(result.hits[k], set);
  return input_error(
      "no hit left to average",
      "every hit was left out" + why +
          "\n(--reject none keeps every hit, --double-hit sets the double-hit level)");
}

}  // namespace vibfrf::lab
