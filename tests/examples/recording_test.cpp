// A continuous recording of several hits, checked against the single-pulse response of
// records.hpp at the impact times; and the files of a series, read back as a user's program would.
#include "hits.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "noise.hpp"
#include "temp_dir.hpp"

namespace vibfrf::examples {
namespace {

using testing::read_file;
using testing::TempDir;

// One series: a label for SCOPED_TRACE, the number of hits, the seconds between impacts, a bounce
// (read below as its hit number, extra delay and share of the peak) and the mode shapes.
struct RecordingCase {
  const char* what;
  std::size_t hits;
  double interval;
  DoubleHit bounce;
  std::vector<std::vector<double>> shapes;
};

// The added mode decays as exp(−c t / 2m) = exp(−60 t). By 0.5 s that is exp(−30), so the first
// case's hits stay apart. At 0.05 s it is still exp(−3), about 5 %, so the second case's responses
// overlap.
const RecordingCase recordings[] = {
    {"three hits far apart", 3, 0.5, {}, {}},
    {"four hits whose responses overlap, one bouncing", 4, 0.05, {2, 0.01, 0.7}, {}},
    {"two points with shapes", 3, 0.3, {3, 0.02, 0.5}, {{1, -0.5}, {0.25, 1}}},
};

HitSeries series_of(const RecordingCase& c) {
  HitSeries s;
  // Appended to the modes a default ImpactTest carries; the expected response below reads modes[0]
  // and modes[1] of every pulse.
  s.test.modes.push_back({0.5, 3.2e6, 60});
  s.test.delay = 0.1;
  s.test.samples = 4096;
  s.hits = c.hits;
  s.interval = c.interval;
  s.force_spread = 0.2;
  s.double_hit = c.bounce;
  s.shapes = c.shapes;
  return s;
}

TEST(Recording, EveryHitsPulsesAddedAtItsImpactTime) {
  for (const RecordingCase& c : recordings) {
    SCOPED_TRACE(c.what);
    const HitSeries series = series_of(c);
    // A series the generator refuses would make the comparisons meaningless, so an empty problem
    // string is a precondition.
    ASSERT_EQ(problem_with_recording(series), "");
    const HitRecords recording = sample_recording(series);
    ASSERT_EQ(recording.time.size(), series.test.samples);
    // Every pulse as a single-pulse test of its own.
    std::vector<ImpactTest> pulses;
    // Rebuilds each hit as its own ImpactTest starting at 0.1 + (k − 1) × interval. In the second
    // case hit 2 starts at 0.15 s and, being the bouncing hit, gets a second pulse at 0.16 s with
    // 0.7 of its peak.
    for (std::size_t k = 1; k <= c.hits; ++k) {
      ImpactTest pulse = series.test;
      pulse.delay = 0.1 + static_cast<double>(k - 1) * c.interval;
      pulse.force_peak = peak_force(series, k);
      // The first pulse is stored before it is shifted and scaled, so the bounce becomes an extra
      // copy rather than replacing the hit's own pulse.
      pulses.push_back(pulse);
      if (k == c.bounce.hit) {
        pulse.delay += c.bounce.delay;
        pulse.force_peak *= c.bounce.fraction;
        pulses.push_back(pulse);
      }
    }
    for (std::size_t p = 1; p <= response_points(series); ++p) {
      const std::vector<double>& accel = recording.acceleration[p - 1];
      // The largest absolute acceleration at this point sets the tolerance, so the check is
      // relative to the point's own amplitude.
      const double scale =
          std::abs(*std::max_element(accel.begin(), accel.end(),
                                     [](double a, double b) { return std::abs(a) < std::abs(b); }));
      for (std::size_t i = 0; i < recording.time.size(); ++i) {
        const double t = recording.time[i];
        double force = 0, expected = 0;
        // The recording must be the plain sum of the pulses: forces add, and each point's
        // acceleration is every pulse's modal accelerations weighted by that point's mode shape.
        for (const ImpactTest& pulse : pulses) {
          force += force_at(pulse, t);
          for (std::size_t r = 0; r < 2; ++r)
            expected += mode_shape(series, r + 1, p) * acceleration_at(pulse.modes[r], pulse, t);
        }
        // Both tolerances are 1e-12 of a scale: the nominal peak force, or the point's largest
        // acceleration, leaving room only for rounding in the sums.
        ASSERT_NEAR(recording.force[i], force, 1e-12 * series.test.force_peak) << i;
        ASSERT_NEAR(accel[i], expected, 1e-12 * scale) << p << " " << i;
      }
    }
    // The force is zero from the end of one hit's pulses to the next impact, and not after it.
    for (std::size_t k = 1; k <= c.hits; ++k) {
      SCOPED_TRACE(k);
      // impact_time must report exactly the delay the pulses were built with; EXPECT_EQ allows no
      // tolerance.
      const double start = impact_time(series, k);
      EXPECT_EQ(start, 0.1 + static_cast<double>(k - 1) * c.interval);
      // floor(start × rate) + 1 is the first sample strictly after the impact, where the half-sine
      // has already risen above zero.
      const auto first = static_cast<std::size_t>(std::floor(start * series.test.rate)) + 1;
      EXPECT_GT(recording.force[first], 0.0);
      // Earlier samples within half an interval of the impact must be exactly zero, so the
      // previous hit's pulses, bounce included, have ended by then.
      for (std::size_t i = 0; i < first; ++i)
        if (recording.time[i] > start - c.interval / 2) {
          ASSERT_EQ(recording.force[i], 0.0) << i;
        }
    }
  }
}

TEST(Recording, OnlyTheClippedHitIsClipped) {
  // Clipping hit 2 must leave the force and every sample outside [impact 2, impact 3) untouched.
  HitSeries series = series_of(recordings[2]);
  const HitRecords clean = sample_recording(series);
  series.clipping = {2, 0.4};
  const HitRecords clipped = sample_recording(series);
  EXPECT_EQ(clipped.force, clean.force);
  const double from = impact_time(series, 2), to = impact_time(series, 3);
  for (std::size_t p = 0; p < 2; ++p) {
    double largest = 0;
    for (std::size_t i = 0; i < clean.time.size(); ++i)
      if (clean.time[i] >= from && clean.time[i] < to)
        largest = std::max(largest, std::abs(clean.acceleration[p][i]));
    // The limit is 0.4 of this point's largest clean value inside hit 2's window. For a largest
    // value of 10 m/s², a sample of 7 becomes 4 and one of −5 becomes −4.
    const double limit = 0.4 * largest;
    std::size_t at_limit = 0;
    for (std::size_t i = 0; i < clean.time.size(); ++i) {
      const double before = clean.acceleration[p][i], after = clipped.acceleration[p][i];
      const bool inside = clean.time[i] >= from && clean.time[i] < to;
      ASSERT_EQ(after, inside ? std::clamp(before, -limit, limit) : before) << p << " " << i;
      // At least three samples exactly at ±limit per point show that the clipping took effect.
      at_limit += std::abs(after) == limit;
    }
    EXPECT_GE(at_limit, 3u);
  }
}

TEST(Recording, NoiseDrawnFromTheSeedForceFirstThenEachPoint) {
  HitSeries series = series_of(recordings[2]);
  series.test.seed = 1234;  // which also draws the peak forces
  const HitRecords clean = sample_recording(series);
  series.test.noise_force = 0.5;
  series.test.noise_accel = 2;
  const HitRecords noisy = sample_recording(series);
  // A fresh generator from the same seed must reproduce the noise. The noise stream therefore
  // starts at the seed whatever the peak-force draws used, and is drawn sample by sample: the
  // force first, then each point's acceleration.
  NormalNumbers numbers(1234);
  for (std::size_t i = 0; i < clean.time.size(); ++i) {
    ASSERT_NEAR(noisy.force[i] - clean.force[i], 0.5 * numbers.next(), 1e-12) << i;
    for (std::size_t p = 0; p < 2; ++p)
      ASSERT_NEAR(noisy.acceleration[p][i] - clean.acceleration[p][i], 2 * numbers.next(), 1e-9)
          << i;
  }
}

// getline drops the final newline, so a file ending in one yields one line per sample and no empty
// last line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The numbers of a line split at `separator`, each read whole by strtod.
std::vector<double> numbers_of(const std::string& line, char separator) {
  std::vector<double> numbers;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, separator);) {
    char* end = nullptr;
    // end must reach the terminator, so "1.5x" throws. An empty field, as in "1,,2", also throws
    // instead of reading as 0.
    numbers.push_back(std::strtod(field.c_str(), &end));
    if (field.empty() || *end != '\0') throw std::runtime_error("not a number: '" + field + "'");
  }
  return numbers;
}

// Pairs without shapes give one acceleration file, and pairs with a shape give one per shape
// entry. The table always gives one CSV whose header has an acceleration column per entry.
TEST(HitFiles, NamesAndColumnsAsDocumented) {
  struct Case {
    std::vector<std::vector<double>> shapes;
    Layout layout;
    std::vector<std::string> names;  // of hit 3
    const char* header;              // of the table
  };
  const Case cases[] = {
      {{}, Layout::pairs, {"hit3_force.txt", "hit3_accel.txt"}, ""},
      {{{1, 2}}, Layout::pairs, {"hit3_force.txt", "hit3_accel1.txt", "hit3_accel2.txt"}, ""},
      {{}, Layout::table, {"hit3.csv"}, "time_s,force_N,accel_m/s2"},
      {{{1, 2, 3}},
       Layout::table,
       {"hit3.csv"},
       "time_s,force_N,accel1_m/s2,accel2_m/s2,accel3_m/s2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.back());
    HitSeries series;
    series.hits = 3;
    series.shapes = c.shapes;
    series.test.noise_accel = 0.1;  // numbers of every length
    ASSERT_EQ(hit_file_names(series, 3, c.layout), c.names);
    const HitRecords hit = sample_hit(series, 3);
    const TempDir dir;
    write_hit_records(hit, dir.path(), c.names, c.layout);
    // Expected columns in file order: time, force, then one acceleration per point.
    std::vector<std::vector<double>> columns = {hit.time, hit.force};
    columns.insert(columns.end(), hit.acceleration.begin(), hit.acceleration.end());
    if (c.layout == Layout::pairs) {
      // In pairs, file f holds time and column f + 1, so file 0 carries the force. Values must
      // read back equal, not merely near.
      for (std::size_t f = 0; f < c.names.size(); ++f) {
        const std::vector<std::string> lines = lines_of(read_file(dir / c.names[f]));
        ASSERT_EQ(lines.size(), hit.time.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
          ASSERT_EQ(numbers_of(lines[i], ' '), (std::vector{hit.time[i], columns[f + 1][i]})) << i;
      }
      continue;
    }
    const std::vector<std::string> lines = lines_of(read_file(dir / c.names[0]));
    // One header line above one row per sample.
    ASSERT_EQ(lines.size(), hit.time.size() + 1);
    EXPECT_EQ(lines[0], c.header);
    for (std::size_t i = 0; i < hit.time.size(); ++i) {
      std::vector<double> row;
      for (const std::vector<double>& column : columns) row.push_back(column[i]);
      ASSERT_EQ(numbers_of(lines[i + 1], ','), row) << i;
    }
  }
}

TEST(HitFiles, RecordNamesNumberedBeforeTheExtension) {
  HitSeries series;
  // A shape row of two entries means two points, hence two numbered acceleration names.
  series.shapes = {{1, 1}};
  using Names = std::vector<std::string>;
  // The number goes before the extension and keeps the directory: sub/accel.dat becomes
  // sub/accel1.dat, and a bare a becomes a1. The table layout uses only the table name.
  EXPECT_EQ(record_file_names(series, Layout::pairs, "f.txt", "sub/accel.dat", "r.csv"),
            (Names{"f.txt", "sub/accel1.dat", "sub/accel2.dat"}));
  EXPECT_EQ(record_file_names(series, Layout::pairs, "f", "a", "r.csv"), (Names{"f", "a1", "a2"}));
  EXPECT_EQ(record_file_names(series, Layout::table, "f", "a", "r.csv"), (Names{"r.csv"}));
}

TEST(HitFiles, WrongNamesAndUnwritableFilesAreRefused) {
  const HitRecords hit = sample_hit(HitSeries{}, 1);
  const TempDir dir;
  // Pairs need a force name plus one acceleration name per point, so a single name is refused. A
  // table takes exactly one name, so two are refused.
  EXPECT_THROW(write_hit_records(hit, dir.path(), {"f.txt"}, Layout::pairs), std::invalid_argument);
  EXPECT_THROW(write_hit_records(hit, dir.path(), {"a.csv", "b.csv"}, Layout::table),
               std::invalid_argument);
  try {
    // A file inside a directory that does not exist cannot be opened, and the runtime_error must
    // name it.
    write_hit_records(hit, dir.path(), {"missing/hit1.csv"}, Layout::table);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("missing/hit1.csv"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace vibfrf::examples
