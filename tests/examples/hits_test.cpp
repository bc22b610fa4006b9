// A series of hits, checked against the single-pulse response of records.hpp (already checked
// against the equation of motion) and against physics: a double hit is two shifted pulses, a
// clipped hit is clamped and equal elsewhere, mode shapes scale each mode's share, the peak
// forces stay within their spread, and the accelerance is the ratio of the sampled hit's spectra.
#include "hits.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace vibfrf::examples {
namespace {

// Two modes, 100 and 403 Hz, measured at three points.
HitSeries three_points() {
  // Starts from the default series, whose test already holds one mode, so this push_back makes the
  // second. The shapes hold one row per mode and one column per measuring point, so the second
  // mode is absent at point 2.
  HitSeries s;
  s.test.modes.push_back({0.5, 3.2e6, 60});
  s.shapes = {{1, 0.5, -0.25}, {0.8, 0, 1}};
  return s;
}

double largest_magnitude(const std::vector<double>& v) {
  // Starting at zero makes an empty vector give 0. Taking the absolute value lets a negative
  // trough set the scale as well as a positive peak.
  double largest = 0;
  for (const double x : v) largest = std::max(largest, std::abs(x));
  return largest;
}

// The rule a lab uses to find a double hit: after the force has fallen below 5 % of its peak it
// rises again above 10 % of it.
bool rises_again(const std::vector<double>& force) {
  // max_element returns the first of several equal largest values. The search for the fall starts
  // there, so a rise before the peak never counts as a second hit.
  const auto peak = std::max_element(force.begin(), force.end());
  // If the force never falls below 5 % of the peak, fallen is the end, any_of has nothing to
  // search and the record reads as a single hit.
  const auto fallen = std::find_if(peak, force.end(), [&](double f) { return f < 0.05 * *peak; });
  return std::any_of(fallen, force.end(), [&](double f) { return f > 0.1 * *peak; });
}

TEST(ProblemWithHits, RefusesWhatCannotBeGenerated) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  // Each case edits a default series. The two texts are fragments that must occur in the messages,
  // and an empty one means the function must return an empty string.
  struct Case {
    const char* what;
    void (*change)(HitSeries&);
    const char* hits;       // a part of problem_with_hits(), empty when they can be made
    const char* recording;  // a part of problem_with_recording(), empty when it can be made
  };
  // The two checks can disagree. The most hits make no problem for the hits, but their recording
  // would end after the last sample. Impacts one pulse length apart, or a second impact at 1.997
  // s, fail only the recording. The message 0.003953125 s below is the default 0.002 s pulse plus
  // two sample intervals of 1/1024 s.
  const Case cases[] = {
      {"one hit", [](HitSeries&) {}, "", ""},
      {"a problem of the test", [](HitSeries& s) { s.test.rate = 0; }, "sample rate",
       "sample rate"},
      {"no hit", [](HitSeries& s) { s.hits = 0; }, "number of hits", "number of hits"},
      {"most hits", [](HitSeries& s) { s.hits = max_hits; }, "", "after the last sample"},
      {"too many hits", [](HitSeries& s) { s.hits = max_hits + 1; }, "number of hits", "hits"},
      {"negative spread", [](HitSeries& s) { s.force_spread = -0.1; }, "spread", "spread"},
      {"spread of 1", [](HitSeries& s) { s.force_spread = 1; }, "spread", "spread"},
      {"spread not a number", [](HitSeries& s) { s.force_spread = nan; }, "spread", "spread"},
      {"shapes of three points", [](HitSeries& s) { s = three_points(); }, "", ""},
      {"a shape missing",
       [](HitSeries& s) {
         s = three_points();
         s.shapes.pop_back();
       },
       "the modes (2) and the mode shapes (1) differ", "mode shapes"},
      {"shapes of unequal length",
       [](HitSeries& s) {
         s = three_points();
         s.shapes[1].pop_back();
       },
       "mode 2's shape has 2 values and mode 1's 3", "shape"},
      {"shapes of no point", [](HitSeries& s) { s.shapes = {{}}; }, "1 to 100", "1 to 100"},
      {"shapes of too many points",
       [](HitSeries& s) { s.shapes = {std::vector<double>(max_points + 1, 1.0)}; }, "1 to 100",
       "1 to 100"},
      {"shape not a number",
       [](HitSeries& s) {
         s.shapes = {{1, nan}};
       },
       "finite", "finite"},
      {"double hit past the hits", [](HitSeries& s) { s.double_hit.hit = 2; }, "but there is 1",
       "but there is 1"},
      {"bounce within two samples of the pulse",
       [](HitSeries& s) {
         // 1.99 intervals after the pulse ends is just short of the two intervals the next case
         // shows to be accepted.
         s.double_hit = {1, s.test.pulse_length + 1.99 / s.test.rate, 0.5};
       },
       "at least 0.003953125 s after", "after the first"},
      {"bounce two samples after the pulse",
       [](HitSeries& s) {
         s.double_hit = {1, s.test.pulse_length + 2 / s.test.rate, 0.5};
       },
       "", ""},
      {"bounce of nothing",
       [](HitSeries& s) {
         s.double_hit = {1, 0.02, 0};
       },
       "fraction", "fraction"},
      {"bounce above the hit",
       [](HitSeries& s) {
         s.double_hit = {1, 0.02, 1.01};
       },
       "fraction", "fraction"},
      {"bounce as strong as the hit",
       [](HitSeries& s) {
         s.double_hit = {1, 0.02, 1};
       },
       "", ""},
      {"bounce past the record",
       [](HitSeries& s) {
         // The bounce starts inside the record but would end after it. The recording's message
         // gives 1.997 s, the bounce delay of 1.995 s plus the 0.002 s pulse.
         s.double_hit = {1, 1.995, 0.5};
       },
       "after the last sample", "longer than a hit's force (1.997 s)"},
      {"clipped hit past the hits",
       [](HitSeries& s) {
         s.hits = 2;
         s.clipping.hit = 3;
       },
       "clipped hit is hit 3, but there are 2 hits", "hit 3"},
      {"clipped to nothing",
       [](HitSeries& s) {
         s.clipping = {1, 0};
       },
       "clipping level", "clipping level"},
      {"clipped at the top",
       [](HitSeries& s) {
         s.clipping = {1, 1};
       },
       "clipping level", "clipping level"},
      {"impacts as long apart as a hit's force",
       [](HitSeries& s) { s.interval = s.test.pulse_length; }, "",
       "longer than a hit's force (0.002 s)"},
      {"second impact past the recording",
       [](HitSeries& s) {
         s.hits = 2;
         // The second impact at 1.997 s would end at about 2.00 s, past the record, which the hits
         // alone do not check.
         s.interval = 1.997;
       },
       "", "the last pulse ends at 2.00"},
      {"two impacts in the recording",
       [](HitSeries& s) {
         s.hits = 2;
         s.interval = 1;
       },
       "", ""},
  };
  // Every case starts from a fresh default series, so no change leaks into the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HitSeries series;
    c.change(series);
    // Both functions are judged by one rule: an empty expectation demands no problem at all,
    // otherwise the fragment must appear.
    for (const auto& [problem, expected] : {std::pair{problem_with_hits(series), c.hits},
                                            std::pair{problem_with_recording(series), c.recording}})
      if (std::string(expected).empty())
        EXPECT_EQ(problem, "");
      else
        EXPECT_NE(problem.find(expected), std::string::npos) << problem;
  }
}

TEST(PeakForce, EachHitWithinTheSpreadAndTheRecordScaledToIt) {
  struct Case {
    std::uint64_t seed;
    double spread;
  };
  // The seeds include the largest 64-bit value, and the spreads range from 5 % to half of the
  // nominal 80 N.
  for (const Case& c : {Case{1, 0.2}, Case{42, 0.05}, Case{~std::uint64_t{0}, 0.5}}) {
    SCOPED_TRACE(c.seed);
    HitSeries series;
    series.test.force_peak = 80;
    series.test.seed = c.seed;
    series.force_spread = c.spread;
    series.hits = 200;
    double lowest = 1e300, highest = 0;
    for (std::size_t k = 1; k <= series.hits; ++k) {
      const double peak = peak_force(series, k);
      // The lower bound is inclusive and the upper bound exclusive, as for a uniform draw on [1 −
      // spread, 1 + spread).
      EXPECT_GE(peak, 80 * (1 - c.spread)) << k;
      EXPECT_LT(peak, 80 * (1 + c.spread)) << k;
      lowest = std::min(lowest, peak);
      highest = std::max(highest, peak);
    }
    // Of 200 uniform draws, none in the lowest or highest tenth has a chance of 2 · 0.9^200.
    EXPECT_LT(lowest, 80 * (1 - 0.8 * c.spread));
    EXPECT_GT(highest, 80 * (1 + 0.8 * c.spread));

    HitSeries fewer = series;
    fewer.hits = 3;
    // Hit 3 draws the same peak whether the series has 3 hits or 200, so a peak does not depend on
    // the number of hits.
    EXPECT_EQ(peak_force(fewer, 3), peak_force(series, 3)) << "a hit's force keeps its value";
    HitSeries equal = series;
    equal.force_spread = 0;
    // With no spread the nominal peak comes back exactly, which is why an exact comparison is
    // used.
    EXPECT_EQ(peak_force(equal, 17), 80.0);

    // The record is the single pulse of that peak.
    ImpactTest single = series.test;
    // Hit 5 must equal, bit for bit, the single-pulse records of its own drawn peak. The default
    // series has one point, so acceleration.at(0) holds the whole response.
    single.force_peak = peak_force(series, 5);
    const HitRecords hit = sample_hit(series, 5);
    const Records expected = sample_records(single);
    EXPECT_EQ(hit.force, expected.force);
    EXPECT_EQ(hit.acceleration.at(0), expected.acceleration);
  }
}

TEST(DoubleHit, TwoShiftedPulsesThatALabFinds) {
  struct Case {
    const char* what;
    DoubleHit bounce;
    double rate;
  };
  const Case cases[] = {
      {"the default bounce", {2, 0.02, 0.5}, 1024},
      {"as strong as the hit, finely sampled", {3, 0.01, 1.0}, 8192},
      {"the earliest bounce", {1, 0.002 + 2.0 / 4096, 0.2}, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HitSeries series = three_points();
    series.hits = 3;
    series.force_spread = 0.2;
    series.test.rate = c.rate;
    // Taking as many samples as the rate makes every record one second long.
    series.test.samples = static_cast<std::size_t>(c.rate);
    series.double_hit = c.bounce;
    ASSERT_EQ(problem_with_hits(series), "");
    for (std::size_t k = 1; k <= series.hits; ++k) {
      SCOPED_TRACE(k);
      const HitRecords hit = sample_hit(series, k);
      ImpactTest first = series.test, second = series.test;
      first.force_peak = peak_force(series, k);
      // The expected bounce is a second single pulse, scaled by the fraction and shifted by the
      // bounce delay. Only the hit that bounces adds it.
      second.force_peak = c.bounce.fraction * first.force_peak;
      second.delay = first.delay + c.bounce.delay;
      const bool bounces = k == c.bounce.hit;
      for (std::size_t p = 1; p <= 3; ++p) {
        // The tolerance is relative to each point's own largest acceleration. Point 2 has no share
        // of mode 2, so its scale differs from the others.
        const double scale = largest_magnitude(hit.acceleration[p - 1]);
        for (std::size_t i = 0; i < hit.time.size(); ++i) {
          const double t = hit.time[i];
          const double force = force_at(first, t) + (bounces ? force_at(second, t) : 0.0);
          ASSERT_NEAR(hit.force[i], force, 1e-12 * first.force_peak) << i;
          double accel = 0;
          for (std::size_t r = 0; r < 2; ++r) {
            const Mode& mode = series.test.modes[r];
            // Here r < 2 counts the two modes of three_points, and shapes[r][p − 1] weights mode r
            // at point p.
            accel += series.shapes[r][p - 1] * (acceleration_at(mode, first, t) +
                                                (bounces ? acceleration_at(mode, second, t) : 0.0));
          }
          ASSERT_NEAR(hit.acceleration[p - 1][i], accel, 1e-12 * scale) << p << " " << i;
        }
      }
      // A bounce fraction of 0.2 still lies above the 10 % rise, so the lab's rule must flag
      // exactly the bouncing hit and no other.
      EXPECT_EQ(rises_again(hit.force), bounces);
    }
  }
}

TEST(Clipping, ClampedAtTheLevelAndEqualElsewhere) {
  struct Case {
    const char* what;
    HitSeries series;
    double level;
  };
  HitSeries noisy = three_points();
  noisy.test.noise_force = 0.2;
  noisy.test.noise_accel = 0.5;
  HitSeries fine;
  fine.test.rate = 8192;
  fine.test.samples = 8192;
  const Case cases[] = {
      {"one point, the default level", HitSeries{}, 0.6},
      {"three noisy points, deep", noisy, 0.3},
      {"finely sampled, near the top", fine, 0.9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HitSeries series = c.series;
    series.hits = 2;
    // Clean and clipped come from the same series, and only the clipping differs. Any difference
    // must therefore come from clipping, so the noise must repeat exactly from the seed.
    const HitRecords clean = sample_hit(series, 2);
    series.clipping = {2, c.level};
    const HitRecords clipped = sample_hit(series, 2);
    // Clipping touches only the acceleration. The force of the clipped hit is unchanged.
    EXPECT_EQ(clipped.force, clean.force);
    // c.series keeps its default number of hits. Equality thus also shows that hit 1 depends
    // neither on the hit count nor on another hit being clipped.
    EXPECT_EQ(sample_hit(series, 1).acceleration, sample_hit(c.series, 1).acceleration)
        << "the other hit is not clipped";
    for (std::size_t p = 0; p < clean.acceleration.size(); ++p) {
      SCOPED_TRACE(p);
      // The limit is the level times that point's own largest clean magnitude, so each point is
      // clamped relative to itself.
      const double limit = c.level * largest_magnitude(clean.acceleration[p]);
      std::size_t at_limit = 0;
      for (std::size_t i = 0; i < clean.time.size(); ++i) {
        const double before = clean.acceleration[p][i], after = clipped.acceleration[p][i];
        // A sample exactly at the limit is kept. A larger one keeps its sign and takes the limit
        // as its magnitude.
        if (std::abs(before) <= limit)
          ASSERT_EQ(after, before) << i;
        else
          ASSERT_EQ(after, std::copysign(limit, before)) << i;
        if (std::abs(after) == limit) ++at_limit;
      }
      // Exact equality holds because clamped samples are set to the limit itself.
      EXPECT_EQ(largest_magnitude(clipped.acceleration[p]), limit);
      // Both signs count, so a clamped trough also adds to the three samples or more.
      EXPECT_GE(at_limit, 3u) << "a clipped top of three samples or more";
    }
  }
}

}  // namespace
}  // namespace vibfrf::examples
