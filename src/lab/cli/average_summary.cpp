#include "lab/cli/average_summary.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "lab/cli/hit_words.hpp"
#include "lab/estimate/estimators.hpp"
#include "lab/io/number_text.hpp"

namespace vibfrf::lab {
namespace {

std::string hz(double f) { return number_text(std::round(f * 1000.0) / 1000.0) + " Hz"; }

void print_hits(const HitSet& set, const Average& a) {
  std::printf("hits: %zu read, %zu used\n", a.hits.size(), a.hits_used);
  for (std::size_t k = 0; k < a.hits.size(); ++k) {
    const HitReport& h = a.hits[k];
    const std::string reasons = reasons_left_out(h, set);
    if (reasons.empty()) continue;
    std::printf("  hit %zu (%s) %s: %s\n", k + 1, set.hits[k].source.c_str(),
                h.used ? "kept (--reject none)" : "left out", reasons.c_str());
  }
  if (a.hits_used == 1) std::printf("  one hit used: the coherence is 1 by construction\n");
}

void print_coherence_bands(const HitSet& set, const Average& a) {
  for (std::size_t r = 0; r < a.responses.size(); ++r) {
    const LineRun run = longest_run_at_or_above(a.responses[r].coherence, 0.9, 1);
    const std::string where = run.found ? hz(static_cast<double>(run.first) * a.df) + " to " +
                                              hz(static_cast<double>(run.last) * a.df)
                                        : std::string("nowhere");
    std::printf("coherence above 0.9, %s: %s\n", set.response_labels[r].c_str(), where.c_str());
  }
}

// "hits 1, 3 and 4"
std::string hit_list(const std::vector<std::size_t>& hits) {
  std::string text = hits.size() == 1 ? "hit " : "hits ";
  for (std::size_t i = 0; i < hits.size(); ++i) {
    if (i > 0) text += i + 1 == hits.size() ? " and " : ", ";
    text += std::to_string(hits[i] + 1);
  }
  return text;
}

// Warnings that leave the results usable, each told once for all the hits it concerns: leakage,
// and a force that rolls off by 20 dB inside the analysed band.
void warn(const Average& a) {
  std::fflush(stdout);  // the summary first, also where both go to one pipe
  const double top = a.fs / 2.0;
  std::vector<std::size_t> leaking, rolling_off, windowed_away;
  double lowest_rolloff = top;
  for (std::size_t k = 0; k < a.hits.size(); ++k) {
    const HitReport& h = a.hits[k];
    if (!h.used) continue;
    if (h.leakage) leaking.push_back(k);
    if (h.force_kept < 0.01) windowed_away.push_back(k);
    if (h.rolloff.db20_hz < top) {
      rolling_off.push_back(k);
      lowest_rolloff = std::min(lowest_rolloff, h.rolloff.db20_hz);
    }
  }
  if (!windowed_away.empty())
    std::fprintf(stderr,
                 "vibfrf-lab: warning: %s: the windows keep less than 1 %% of the force's energy: "
                 "the impact lies where they are near zero (--window hann suits continuous "
                 "excitation, not an impact at the start of the record)\n",
                 hit_list(windowed_away).c_str());
  if (!leaking.empty())
    std::fprintf(stderr,
                 "vibfrf-lab: warning: %s: the response has not died out by the end of the record "
                 "(leakage); use --exponential, or record longer\n",
                 hit_list(leaking).c_str());
  if (!rolling_off.empty())
    std::fprintf(stderr,
                 "vibfrf-lab: warning: %s: the force falls 20 dB below its level at the first line "
                 "by %s, inside the analysed band (to %s); above it the FRF rests on little force "
                 "(a harder hammer tip excites higher)\n",
                 hit_list(rolling_off).c_str(), hz(lowest_rolloff).c_str(), hz(top).c_str());
}

}  // namespace

std::string windows_text(const WindowSettings& w) {
  std::string text = w.shape == WindowShape::hann ? "hann" : "rect";
  if (w.force_fraction < 1.0) text += "; force window " + number_text(w.force_fraction);
  if (w.exponential < 1.0) text += "; exponential " + number_text(w.exponential);
  return text;
}

void print_summary(const HitSet& set, const Average& a, const AverageSettings& settings,
                   const std::filesystem::path& folder) {
  print_hits(set, a);
  std::printf("fs %s, N %zu (%s s), df %s\n", hz(a.fs).c_str(), a.n,
              number_text(static_cast<double>(a.n) / a.fs).c_str(), hz(a.df).c_str());
  const WindowSettings& w = settings.windows;
  std::string windows = w.shape == WindowShape::hann ? "hann" : "rect";
  windows += " on both channels";
  if (w.force_fraction < 1.0)
    windows += "; force window " + number_text(w.force_fraction) + " (the force's first " +
               std::to_string(static_cast<std::size_t>(
                   std::floor(w.force_fraction * static_cast<double>(a.n)))) +
               " samples)";
  if (w.exponential < 1.0) {
    char sigma[32];
    std::snprintf(sigma, sizeof sigma, "%.4g", a.sigma);
    windows += "; exponential " + number_text(w.exponential) + " on both channels (sigma " + sigma +
               " 1/s, added to every pole's decay rate)";
  }
  std::printf("windows: %s\n", windows.c_str());
  if (a.hits_used == 0) return;
  print_coherence_bands(set, a);
  warn(a);
  std::printf("results in %s\n", folder.c_str());
}

}  // namespace vibfrf::lab
