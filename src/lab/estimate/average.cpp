#include "lab/estimate/average.hpp"

#include <algorithm>
#include <thread>

#include "lab/estimate/estimators.hpp"
#include "lab/estimate/real_fft.hpp"
#include "lab/estimate/spectra.hpp"
#include "lab/parallel.hpp"

namespace vibfrf::lab {

bool HitReport::overload() const {
  return force_overload ||
         std::any_of(response_overload.begin(), response_overload.end(), [](bool b) { return b; });
}

namespace {

// The share of the force's energy that its windows keep.
double energy_kept(std::span<const double> x, std::span<const double> w) {
  double before = 0, after = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    before += x[i] * x[i];
    after += x[i] * w[i] * x[i] * w[i];
  }
  return before > 0 ? after / before : 1.0;
}

HitReport check_hit(const Hit& hit, std::span<const Complex> force_lines,
                    std::span<const double> force_window, std::span<const double> response_window,
                    const Average& a, const AverageSettings& settings,
                    std::vector<double>& scratch) {
  HitReport report;
  const Pulse pulse = main_pulse(hit.force);
  report.peak_n = pulse.peak;
  report.pulse_s = static_cast<double>(pulse.last - pulse.first + 1) / a.fs;
  report.double_hit = has_double_hit(hit.force, settings.double_hit_level);
  report.force_overload = samples_at_largest_magnitude(hit.force) >= 3;
  report.force_kept = energy_kept(hit.force, force_window);
  for (const std::vector<double>& response : hit.responses) {
    const std::size_t at_top = samples_at_largest_magnitude(response);
    report.response_overload.push_back(at_top >= 3);
    report.response_constant.push_back(at_top == response.size());
    for (std::size_t i = 0; i < response.size(); ++i) scratch[i] = response[i] * response_window[i];
    report.leakage = report.leakage || leaks(scratch);
  }
  std::vector<double> gff(force_lines.size(), 0.0);
  add_auto_products(force_lines, gff);
  scale_one_sided(gff, a.n, a.fs, 1);
  report.rolloff = force_rolloff(gff, a.df);
  report.used = settings.reject == Rejection::none || !(report.double_hit || report.overload());
  return report;
}

}  // namespace

Average average_hits(std::span<const Hit> hits, double fs, const AverageSettings& settings) {
  Average a;
  a.fs = fs;
  a.n = hits.empty() ? 0 : hits.front().force.size();
  a.df = fs / static_cast<double>(a.n);
  a.sigma = exponential_sigma(settings.windows.exponential, fs, a.n);
  if (hits.empty()) return a;
  const std::size_t responses = hits.front().responses.size();

  RealFft fft(a.n);
  const std::size_t lines = fft.lines();
  const ChannelWindows windows = make_windows(settings.windows, a.n);
  std::vector<double> gff(lines, 0.0);
  std::vector<ResponseEstimates> sums(responses);
  for (ResponseEstimates& r : sums) {
    r.gxx.assign(lines, 0.0);
    r.gfx.assign(lines, Complex{});
  }

  // The hits are transformed and checked a batch at a time on every core; their products are
  // then added in the hits' order, so that the sums do not depend on the cores or the timing.
  struct Transformed {
    HitReport report;
    std::vector<Complex> force;
    std::vector<std::vector<Complex>> responses;
  };
  const std::size_t batch = 2 * std::max(1u, std::thread::hardware_concurrency());
  std::vector<Transformed> done(std::min(batch, hits.size()));
  for (std::size_t first = 0; first < hits.size(); first += batch) {
    const std::size_t count = std::min(batch, hits.size() - first);
    for_each_index(count, [&](std::size_t i) {
      const Hit& hit = hits[first + i];
      Transformed& t = done[i];
      RealFft::Workspace workspace(fft);
      std::vector<double> scratch(a.n);
      t.force.resize(lines);
      fft.transform(hit.force, windows.force, t.force, workspace);
      t.report = check_hit(hit, t.force, windows.force, windows.response, a, settings, scratch);
      t.responses.resize(responses);
      if (!t.report.used) return;
      for (std::size_t r = 0; r < responses; ++r) {
        t.responses[r].resize(lines);
        fft.transform(hit.responses[r], windows.response, t.responses[r], workspace);
      }
    });
    for (std::size_t i = 0; i < count; ++i) {
      const Transformed& t = done[i];
      a.hits.push_back(t.report);
      if (!t.report.used) continue;
      ++a.hits_used;
      add_auto_products(t.force, gff);
      for (std::size_t r = 0; r < responses; ++r) {
        add_auto_products(t.responses[r], sums[r].gxx);
        add_cross_products(t.force, t.responses[r], sums[r].gfx);
      }
    }
  }
  if (a.hits_used == 0) return a;

  scale_one_sided(gff, a.n, fs, a.hits_used);
  a.gff = std::move(gff);
  const int power = jomega_power(settings.form) - jomega_power(settings.response_type);
  for (ResponseEstimates& r : sums) {
    scale_one_sided(r.gxx, a.n, fs, a.hits_used);
    scale_one_sided(r.gfx, a.n, fs, a.hits_used);
    r.h1.resize(lines);
    r.h2.resize(lines);
    r.hv.resize(lines);
    r.coherence.resize(lines);
    estimate_frfs(a.gff, r.gxx, r.gfx, {r.h1, r.h2, r.hv, r.coherence});
    multiply_by_jomega_power(r.h1, a.df, power);
    multiply_by_jomega_power(r.h2, a.df, power);
    multiply_by_jomega_power(r.hv, a.df, power);
    a.responses.push_back(std::move(r));
  }
  return a;
}

}  // namespace vibfrf::lab
