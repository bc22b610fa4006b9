// Response points and noise of a series of hits: the mode shapes scale each mode's share of the
// response, the accelerance is what the sampled hit's spectra give, one point without shapes is
// the single record of records.hpp, and every hit and point has noise of its own.
#include "hits.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace vibfrf::examples {
namespace {

const Mode first_mode{1, 3.95e5, 25};    // 100 Hz, ζ 2 %
const Mode second_mode{0.5, 3.2e6, 60};  // 403 Hz, ζ 2.4 %

HitSeries two_modes(std::vector<std::vector<double>> shapes) {
  HitSeries s;
  s.test.modes = {first_mode, second_mode};
  s.shapes = std::move(shapes);
  return s;
}

TEST(Shapes, ScaleEachModesShareOfTheResponse) {
  HitSeries series = two_modes({{1, 2, 0, 1}, {0, 1, 1, -1}});
  series.hits = 2;
  series.force_spread = 0.2;
  series.double_hit.hit = 2;  // two pulses change nothing of it
  HitSeries first_alone = series, second_alone = series;
  first_alone.test.modes = {first_mode};
  first_alone.shapes = {};
  second_alone.test.modes = {second_mode};
  second_alone.shapes = {};
  for (std::size_t k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    const HitRecords hit = sample_hit(series, k);
    const std::vector<double> first = sample_hit(first_alone, k).acceleration.at(0);
    const std::vector<double> second = sample_hit(second_alone, k).acceleration.at(0);
    ASSERT_EQ(hit.acceleration.size(), 4u);
    EXPECT_EQ(hit.acceleration[0], first) << "shape 0 for mode 2: mode 1 alone";
    EXPECT_EQ(hit.acceleration[2], second) << "shape 0 for mode 1: mode 2 alone";
    double scale = 0;
    for (const double a : hit.acceleration[1]) scale = std::max(scale, std::abs(a));
    for (std::size_t i = 0; i < hit.time.size(); ++i) {
      ASSERT_NEAR(hit.acceleration[1][i], 2 * first[i] + second[i], 1e-13 * scale) << i;
      ASSERT_NEAR(hit.acceleration[3][i], first[i] - second[i], 1e-13 * scale) << i;
    }
  }
}

TEST(Shapes, OnePointWithoutShapesIsTheSingleRecord) {
  HitSeries series = two_modes({});
  series.test.noise_force = 0.3;
  series.test.noise_accel = 2;
  series.test.seed = 99;
  series.hits = 4;
  const HitRecords hit = sample_hit(series, 1);
  const Records single = sample_records(series.test);
  EXPECT_EQ(hit.time, single.time);
  EXPECT_EQ(hit.force, single.force);
  ASSERT_EQ(hit.acceleration.size(), 1u);
  EXPECT_EQ(hit.acceleration[0], single.acceleration);
}

double correlation(const std::vector<double>& a, const std::vector<double>& b) {
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ab += a[i] * b[i];
    aa += a[i] * a[i];
    bb += b[i] * b[i];
  }
  return ab / std::sqrt(aa * bb);
}

TEST(Noise, EveryHitAndPointItsOwn) {
  HitSeries series = two_modes({{1, -0.5}, {0.3, 1}});
  series.test.samples = 65536;
  series.test.rate = 32768;
  series.test.seed = 5;
  series.hits = 3;
  HitSeries exact = series;
  exact.test.noise_force = exact.test.noise_accel = 0;
  series.test.noise_force = 0.4;
  series.test.noise_accel = 3;
  const double n = static_cast<double>(series.test.samples);
  std::vector<std::vector<double>> channels;  // the noise of every hit's channels
  for (std::size_t k = 1; k <= series.hits; ++k) {
    const HitRecords noisy = sample_hit(series, k), clean = sample_hit(exact, k);
    EXPECT_EQ(noisy.force, sample_hit(series, k).force) << "fixed by the seed";
    std::vector<double> force(noisy.force.size());
    for (std::size_t i = 0; i < force.size(); ++i) force[i] = noisy.force[i] - clean.force[i];
    channels.push_back(force);
    for (std::size_t p = 0; p < 2; ++p) {
      std::vector<double> accel(force.size());
      for (std::size_t i = 0; i < accel.size(); ++i)
        accel[i] = noisy.acceleration[p][i] - clean.acceleration[p][i];
      channels.push_back(accel);
    }
  }
  for (std::size_t c = 0; c < channels.size(); ++c) {
    const double sd = c % 3 == 0 ? 0.4 : 3.0;
    double squares = 0;
    for (const double x : channels[c]) squares += x * x;
    EXPECT_NEAR(std::sqrt(squares / n), sd, 7 * sd / std::sqrt(2 * n)) << c;
    for (std::size_t other = 0; other < c; ++other)
      EXPECT_NEAR(correlation(channels[c], channels[other]), 0.0, 7 / std::sqrt(n))
          << "channels " << other << " and " << c << " (three a hit: force, point 1, point 2)";
  }
  EXPECT_EQ(noise_seed(series, 1), 5u);
  EXPECT_NE(noise_seed(series, 2), noise_seed(series, 3));
}

// X(f_k) = Σ x[n] e^(−2πj kn/N): a plain DFT at one line, the phase reduced exactly.
std::complex<double> dft_line(const std::vector<double>& x, std::size_t k) {
  const std::size_t n = x.size();
  std::complex<double> sum = 0;
  for (std::size_t i = 0; i < n; ++i)
    sum += x[i] * std::polar(1.0, -2 * std::numbers::pi * static_cast<double>((k * i) % n) /
                                      static_cast<double>(n));
  return sum;
}

// Σ_r |shape_r(p)| · |H_r(f)|: the modes' shares at point p by their own magnitudes, a scale
// for the accelerance that does not vanish at an antiresonance.
double shares(const HitSeries& s, std::size_t point, double f) {
  const double w = 2 * std::numbers::pi * f;
  double sum = 0;
  for (std::size_t r = 0; r < s.test.modes.size(); ++r) {
    const Mode& m = s.test.modes[r];
    sum += std::abs(s.shapes[r][point - 1]) * w * w /
           std::abs(std::complex<double>(m.stiffness - m.mass * w * w, m.damping * w));
  }
  return sum;
}

// The hit starts at rest and dies out within the record, so the DFT of its samples is fs times
// the sum of its spectrum over the aliases f + m·fs, and A = H·F holds at each alias alone. What
// the aliases add is bounded by |F(ν)| <= peak · (2T/π) / ((2νT)² − 1), the half-sine's
// spectrum far above 1/T, times the modes' shares there; the rest (rounding, the record's end)
// stays under 1e-3 of the line's own shares.
TEST(Accelerance, IsTheRatioOfTheSampledHitsSpectra) {
  HitSeries series = two_modes({{1, 0.5, -0.25}, {0.8, 0, 1}});
  const double fs = series.test.rate = 32768;
  series.test.samples = 65536;  // 2 s, lines 0.5 Hz apart: the modes decay by e^-25 or more
  const double peak = series.test.force_peak, pulse = series.test.pulse_length;
  const HitRecords hit = sample_hit(series, 1);
  for (const double f : {5.0, 60.0, 100.0, 100.5, 150.0, 300.0, 403.0, 450.0, 1000.0, 3000.0}) {
    SCOPED_TRACE(f);
    const auto line = static_cast<std::size_t>(2 * f);
    const std::complex<double> force = dft_line(hit.force, line);
    for (std::size_t p = 1; p <= 3; ++p) {
      SCOPED_TRACE(p);
      const std::complex<double> accel = dft_line(hit.acceleration[p - 1], line);
      double aliases = 0;
      for (int m = -1000; m <= 1000; ++m) {
        const double nu = std::abs(f + m * fs);
        if (m != 0)
          aliases += fs * peak * (2 * pulse / std::numbers::pi) /
                     ((2 * nu * pulse) * (2 * nu * pulse) - 1) * shares(series, p, nu);
      }
      EXPECT_LT(std::abs(accel - accelerance(series, p, f) * force),
                1e-3 * shares(series, p, f) * std::abs(force) + aliases)
          << "aliases up to " << aliases;
    }
  }
}

}  // namespace
}  // namespace vibfrf::examples
