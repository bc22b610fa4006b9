#include "lab/cli/continuous_inputs.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "lab/cli/recording_options.hpp"
#include "lab/cli/warning.hpp"
#include "lab/estimate/cutting.hpp"
#include "lab/failure.hpp"
#include "lab/io/number_text.hpp"

namespace vibfrf::lab {
namespace {

std::size_t samples_of(double seconds, double fs) {
  return static_cast<std::size_t>(std::llround(seconds * fs));
}

// "3.125 s", to the microsecond.
std::string at(const Recording& r, std::size_t sample) {
  const double t = r.start_s + static_cast<double>(sample) / r.fs;
  return number_text(std::round(t * 1e6) / 1e6) + " s";
}

std::vector<double> slice(const std::vector<double>& samples, std::size_t start,
                          std::size_t length) {
  return {samples.begin() + static_cast<std::ptrdiff_t>(start),
          samples.begin() + static_cast<std::ptrdiff_t>(start + length)};
}

// A figure for the console: six significant digits.
std::string figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

}  // namespace

Recordings cut_recordings(Recordings recordings, const AverageOptions& o) {
  const TriggerLevel level = *parse_trigger(o.trigger);
  std::vector<Impacts> impacts;
  std::size_t length = 0;  // samples; the same for every recording (they share fs, checked later)
  bool length_from_intervals = false;
  for (const Recording& r : recordings.list) {
    TriggerSettings s;
    s.by_fraction = level.by_fraction;
    s.fraction = level.value;
    s.level_n = level.value;
    s.holdoff = samples_of(o.holdoff, r.fs);
    s.pretrigger = samples_of(o.pretrigger, r.fs);
    s.length = o.length > 0 ? std::max<std::size_t>(samples_of(o.length, r.fs), 1) : 0;
    impacts.push_back(find_impacts(r.force, s));
    const Impacts& found = impacts.back();
    if (found.triggers.empty())
      throw input_error(r.source, found.level > 0
                                      ? "the force never reaches the trigger level, " +
                                            number_text(found.level) + " N (--trigger)"
                                      : std::string("the force never rises above 0 N, so no "
                                                    "impact starts (an inverted force sensor? "
                                                    "--force-scale -1 turns it)"));
    if (s.length > 0) {
      length = s.length;
    } else if (const std::size_t interval = shortest_interval(found.triggers); interval > 0) {
      length = length_from_intervals ? std::min(length, interval) : interval;
      length_from_intervals = true;
    }
  }
  if (length == 0) {  // one impact in every recording: each hit runs to its recording's end
    for (std::size_t k = 0; k < recordings.list.size(); ++k) {
      const std::size_t start =
          impacts[k].triggers.front() -
          std::min(impacts[k].triggers.front(), samples_of(o.pretrigger, recordings.list[k].fs));
      const std::size_t rest = recordings.list[k].force.size() - start;
      length = length == 0 ? rest : std::min(length, rest);
    }
  }

  Recordings hits;
  hits.response_labels = std::move(recordings.response_labels);
  hits.points = std::move(recordings.points);
  hits.warnings = std::move(recordings.warnings);
  for (std::size_t k = 0; k < recordings.list.size(); ++k) {
    const Recording& r = recordings.list[k];
    const Impacts& found = impacts[k];
    const std::size_t pretrigger = samples_of(o.pretrigger, r.fs);
    const Placement placed = place_hits(found.triggers, r.force.size(), pretrigger, length);
    std::printf(
        "continuous: %s: %zu impacts (trigger %s N), %zu hits of %zu samples (%s s) from "
        "%s s before each trigger\n",
        r.source.c_str(), found.triggers.size(), figure(found.level).c_str(), placed.starts.size(),
        length, figure(static_cast<double>(length) / r.fs).c_str(),
        figure(static_cast<double>(pretrigger) / r.fs).c_str());
    for (const Impacts::Merged& m : found.merged)
      std::printf("  a trigger at %s belongs to the impact at %s (a double hit?)\n",
                  at(r, m.sample).c_str(), at(r, found.triggers[m.impact]).c_str());
    for (const std::size_t i : placed.too_early)
      warn(r.source + ": the impact at " + at(r, found.triggers[i]) +
           " is left out: its pre-trigger would start before the recording");
    for (const std::size_t i : placed.too_late)
      warn(r.source + ": the impact at " + at(r, found.triggers[i]) + " is left out: its hit of " +
           figure(static_cast<double>(length) / r.fs) +
           " s would run past the end of the recording (at " + at(r, r.force.size() - 1) + ")");
    for (const std::size_t start : placed.starts) {
      Recording hit;
      hit.source = r.source;
      hit.fs = r.fs;
      hit.start_s = r.start_s + static_cast<double>(start) / r.fs;
      hit.force = slice(r.force, start, length);
      for (const std::vector<double>& response : r.responses)
        hit.responses.push_back(slice(response, start, length));
      hits.list.push_back(std::move(hit));
    }
  }
  if (hits.list.empty())
    throw input_error("no hit left to average",
                      "every impact runs past the end (or starts before the beginning) of its "
                      "recording; give a shorter --length or --pretrigger");
  return hits;
}

}  // namespace vibfrf::lab
