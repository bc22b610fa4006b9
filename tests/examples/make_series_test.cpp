// The built make_records program writing several hits, response points, tables and continuous
// recordings: the options reach the files (compared with what the library writes for the same
// series), the summary gives what a test compares against, and a failed run leaves no series.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hits.hpp"
#include "run_make_records.hpp"
#include "temp_dir.hpp"

namespace vibfrf::examples {
namespace {

using testing::read_file;
using testing::TempDir;

std::set<std::string> files_in(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) names.insert(entry.path().lexically_relative(dir).string());
  return names;
}

const Mode second_mode{0.5, 3.2e6, 60};

enum class Kind { single, hits, recording };

struct SeriesCase {
  const char* what;
  std::vector<std::string> args;
  void (*describe)(HitSeries&);  // the same series, from the library's defaults
  Kind kind;
  Layout layout;
  std::set<std::string> files;
};

const SeriesCase series_cases[] = {
    {"three noisy hits, the second bouncing, the third clipped",
     {"--hits", "3", "--noise-force", "0.1", "--noise-accel=0.5", "--seed", "7", "--double-hit",
      "2", "--clip", "3"},
     [](HitSeries& s) {
       s.hits = 3;
       s.force_spread = 0.2;
       s.test.noise_force = 0.1;
       s.test.noise_accel = 0.5;
       s.test.seed = 7;
       s.double_hit.hit = 2;
       s.clipping.hit = 3;
     },
     Kind::hits,
     Layout::pairs,
     {"hit1_force.txt", "hit1_accel.txt", "hit2_force.txt", "hit2_accel.txt", "hit3_force.txt",
      "hit3_accel.txt"}},
    {"two hits of two modes at three points as tables",
     {"--hits", "2", "--table", "--mode2", "0.5,3.2e6,60", "--shape1", "1,0.5,-0.25", "--shape2",
      "0.8,0,1", "--force-spread", "0", "--double-hit", "1,0.01,0.3", "--clip", "2,0.4"},
     [](HitSeries& s) {
       s.hits = 2;
       s.test.modes.push_back(second_mode);
       s.shapes = {{1, 0.5, -0.25}, {0.8, 0, 1}};
       s.double_hit = {1, 0.01, 0.3};
       s.clipping = {2, 0.4};
     },
     Kind::hits,
     Layout::table,
     {"hit1.csv", "hit2.csv"}},
    {"a single record at two points",
     {"--shape1", "1,-1", "--accel-file", "a.dat"},
     [](HitSeries& s) {
       s.shapes = {{1, -1}};
     },
     Kind::single,
     Layout::pairs,
     {"force.txt", "a1.dat", "a2.dat"}},
    {"a continuous recording of three hits",
     {"--continuous", "--hits", "3", "--interval", "0.5", "--double-hit", "2", "--clip", "3"},
     [](HitSeries& s) {
       s.hits = 3;
       s.interval = 0.5;
       s.force_spread = 0.2;
       s.double_hit.hit = 2;
       s.clipping.hit = 3;
       s.test.delay = 0.1;
       s.test.samples = 1640;  // the last sample one interval after the last impact: ⌈1024·1.6⌉+1
     },
     Kind::recording,
     Layout::pairs,
     {"force.txt", "accel.txt"}},
    {"a continuous recording as a table, in a folder",
     {"--continuous", "--table", "--hits", "2", "--out", "sub", "--delay", "0.05", "--samples",
      "3000", "--mode3", "0.1,1e6,20", "--mode2", "0.5,3.2e6,60", "--force-spread", "0.1"},
     [](HitSeries& s) {
       s.hits = 2;
       s.force_spread = 0.1;
       s.test.delay = 0.05;
       s.test.samples = 3000;
       s.test.modes.push_back(second_mode);
       s.test.modes.push_back({0.1, 1e6, 20});
     },
     Kind::recording,
     Layout::table,
     {"sub/recording.csv"}},
};

TEST(MakeRecordsSeries, OptionsReachTheFiles) {
  for (const SeriesCase& c : series_cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir, reference;
    const Outcome run = make_records(dir.path(), c.args);
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(files_in(dir.path()), c.files);

    HitSeries series;
    c.describe(series);
    const std::filesystem::path out = (dir / *c.files.begin()).parent_path();
    std::vector<std::string> names;
    if (c.kind == Kind::recording) {
      names = record_file_names(series, c.layout, "force.txt", "accel.txt", "recording.csv");
      write_hit_records(sample_recording(series), reference.path(), names, c.layout);
    } else if (c.kind == Kind::single) {
      names = record_file_names(series, c.layout, "force.txt", "a.dat", "");
      write_hit_records(sample_hit(series, 1), reference.path(), names, c.layout);
    } else {
      for (std::size_t k = 1; k <= series.hits; ++k) {
        const std::vector<std::string> hit_names = hit_file_names(series, k, c.layout);
        write_hit_records(sample_hit(series, k), reference.path(), hit_names, c.layout);
        names.insert(names.end(), hit_names.begin(), hit_names.end());
      }
    }
    ASSERT_EQ(names.size(), c.files.size());
    for (const std::string& name : names)
      EXPECT_EQ(read_file(out / name), read_file(reference / name)) << name;
  }
}

// The line of the summary that starts with `label`, empty when there is none.
std::string line_of(const std::string& text, const std::string& label) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(label, 0) == 0) return line;
  return {};
}

// The number after `label` in `line`.
double after(const std::string& line, const std::string& label) {
  const std::size_t at = line.find(label);
  if (at == std::string::npos) return std::nan("");
  return std::strtod(line.c_str() + at + label.size(), nullptr);
}

// The second column of a pair file.
std::vector<double> values_in(const std::filesystem::path& file) {
  std::vector<double> values;
  std::istringstream in(read_file(file));
  for (double t, v; in >> t >> v;) values.push_back(v);
  return values;
}

TEST(MakeRecordsSeries, SummaryGivesEveryHitShapeAndFile) {
  const TempDir dir;
  const Outcome run =
      make_records(dir.path(), {"--hits", "4", "--mode2", "0.5,3.2e6,60", "--shape1", "1,0.5",
                                "--shape2", "-0.25,1", "--double-hit", "2", "--clip", "4,0.5",
                                "--out", "o", "--force", "80", "--noise-accel", "0.2"});
  ASSERT_EQ(run.exit_status, 0) << run.errors;
  HitSeries series;
  series.hits = 4;
  series.force_spread = 0.2;
  series.test.force_peak = 80;
  series.test.modes.push_back(second_mode);

  EXPECT_EQ(line_of(run.out, "mode 1 shape"), "mode 1 shape   1 0.5");
  EXPECT_EQ(line_of(run.out, "mode 2 shape"), "mode 2 shape   -0.25 1");
  EXPECT_EQ(line_of(run.out, "hits"), "hits           4, peak forces within +-20 % of 80 N");
  for (std::size_t k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    const std::string line = line_of(run.out, "hit " + std::to_string(k) + " ");
    const double peak = after(line, "peak force ");
    EXPECT_EQ(peak, peak_force(series, k)) << line;
    EXPECT_LE(std::abs(peak / 80 - 1), 0.2);
    EXPECT_EQ(after(line, " at "), 0.004);
    const std::vector<double> force =
        values_in(dir / "o" / ("hit" + std::to_string(k) + "_force.txt"));
    EXPECT_EQ(after(line, "largest force sample "), *std::max_element(force.begin(), force.end()));
    EXPECT_EQ(line_of(run.out, "records        o/hit" + std::to_string(k)),
              "records        o/hit" + std::to_string(k) + "_force.txt, o/hit" + std::to_string(k) +
                  "_accel1.txt and o/hit" + std::to_string(k) + "_accel2.txt");
  }
  const std::string bounce = line_of(run.out, "double hit");
  EXPECT_EQ(after(bounce, "double hit     hit "), 2) << bounce;
  EXPECT_EQ(after(bounce, "second pulse at "), 0.004 + 0.02);
  EXPECT_EQ(after(bounce, "peak force "), 0.5 * peak_force(series, 2));
  EXPECT_EQ(line_of(run.out, "clipped hit"),
            "clipped hit    hit 4, acceleration at 0.5 of its largest magnitude");
  for (std::size_t p = 1; p <= 2; ++p) {
    SCOPED_TRACE(p);
    const std::string line = line_of(run.out, "  point " + std::to_string(p));
    const std::vector<double> accel =
        values_in(dir / "o" / ("hit4_accel" + std::to_string(p) + ".txt"));
    double limit = 0;
    for (const double a : accel) limit = std::max(limit, std::abs(a));
    EXPECT_EQ(after(line, "+-"), limit) << line;
    const auto at_limit =
        std::count_if(accel.begin(), accel.end(), [&](double a) { return std::abs(a) == limit; });
    EXPECT_GE(at_limit, 3);
    EXPECT_EQ(after(line, "m/s^2, "), static_cast<double>(at_limit)) << line;
  }
}

TEST(MakeRecordsSeries, SummaryGivesTheImpactTimesOfARecording) {
  const TempDir dir;
  const Outcome run = make_records(
      dir.path(), {"--continuous", "--hits", "3", "--interval", "0.3", "--double-hit", "3"});
  ASSERT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_EQ(line_of(run.out, "recording"),
            "recording      3 impacts 0.3 s apart, the first at 0.1 s");
  EXPECT_EQ(after(line_of(run.out, "record length"), "s, "), std::ceil(1024 * (0.1 + 0.9)) + 1);
  for (std::size_t k = 1; k <= 3; ++k)
    EXPECT_EQ(after(line_of(run.out, "hit " + std::to_string(k) + " "), " at "),
              0.1 + static_cast<double>(k - 1) * 0.3);
  EXPECT_EQ(after(line_of(run.out, "double hit"), "second pulse at "), 0.1 + 0.6 + 0.02);
  EXPECT_EQ(line_of(run.out, "records"), "records        ./force.txt and ./accel.txt");
}

TEST(MakeRecordsSeries, ThePlainRunSaysNothingOfHits) {
  const TempDir dir;
  const Outcome run =
      make_records(dir.path(), {"--mode2", "0.5,3.2e6,60", "--mode3", "0.1,1e6,20"});
  ASSERT_EQ(run.exit_status, 0) << run.errors;
  for (const char* label : {"hit", "mode 1 shape", "recording", "double hit", "clipped hit"})
    EXPECT_EQ(line_of(run.out, label), "") << label;
  EXPECT_NE(line_of(run.out, "mode 3: mass 0.1 kg"), "");
}

TEST(MakeRecordsSeries, AFailedHitTakesBackTheHitsWrittenBefore) {
  const TempDir dir;
  std::filesystem::create_directories(dir / "hit2_accel.txt" / "blocker");
  const Outcome run = make_records(dir.path(), {"--hits", "3"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.errors.find("hit2_accel.txt"), std::string::npos) << run.errors;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(files_in(dir.path()), std::set<std::string>{}) << "neither hit 1 nor hit 2's force";
  EXPECT_TRUE(std::filesystem::is_directory(dir / "hit2_accel.txt" / "blocker"));
}

}  // namespace
}  // namespace vibfrf::examples
