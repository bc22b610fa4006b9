// `average` on records written by make_records, as a user would run it: a series with a double
// hit, and tables of several response points on a two-mode structure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hits.hpp"
#include "lab_run.hpp"
#include "run_make_records.hpp"
#include "temp_dir.hpp"

namespace vibfrf::lab {
namespace {

using testing::run_lab;
using testing::RunResult;
using testing::TempDir;

// The files of a folder whose names start with `prefix` and end with `suffix`, sorted as a shell's
// glob sorts them.
std::vector<std::string> glob(const std::filesystem::path& dir, const std::string& prefix,
                              const std::string& suffix) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.size() >= prefix.size() + suffix.size() && name.rfind(prefix, 0) == 0 &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::vector<double>> numbers(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::vector<double>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    rows.emplace_back();
    std::string field;
    while (fields >> field) rows.back().push_back(std::strtod(field.c_str(), nullptr));
  }
  return rows;
}

TEST(AverageOnMadeRecords, ADoubleHitAndAClippedHitAmongFiveAreLeftOutAndNamed) {
  TempDir dir;
  const auto made =
      examples::make_records(dir.path(), {"--hits", "5", "--double-hit", "3", "--clip", "4",
                                          "--noise-force", "0.02", "--noise-accel", "0.05"});
  ASSERT_EQ(made.exit_status, 0) << made.errors;
  std::vector<std::string> args = {"average", "--force"};
  for (const std::string& f : glob(dir.path(), "hit", "_force.txt")) args.push_back(f);
  args.push_back("--response");
  for (const std::string& f : glob(dir.path(), "hit", "_accel.txt")) args.push_back(f);
  args.insert(args.end(), {"--force-window", "0.05", "--exponential", "0.01", "-o", "out"});
  const RunResult r = run_lab(dir.path(), args);
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  EXPECT_NE(r.transcript.find(
                "hits: 5 read, 3 used\n"
                "  hit 3 (hit3_force.txt + hit3_accel.txt) left out: double hit\n"
                "  hit 4 (hit4_force.txt + hit4_accel.txt) left out: overload of response response "
                "(three or more samples at its peak)\n"),
            std::string::npos)
      << r.transcript;
  EXPECT_NE(r.transcript.find("fs 1024 Hz, N 2048 (2 s), df 0.5 Hz\n"), std::string::npos)
      << r.transcript;
  EXPECT_NE(r.transcript.find("exponential 0.01 on both channels (sigma 2.304 1/s"),
            std::string::npos);
  EXPECT_NE(r.transcript.find("coherence above 0.9, response: "), std::string::npos);
  for (const char* name :
       {"H1.txt", "H2.txt", "Hv.txt", "H1_mp.txt", "H2_mp.txt", "Hv_mp.txt", "coherence.txt",
        "Gff.txt", "Gxx.txt", "Gfx.txt", "hits.txt", "hits_time.txt"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(std::filesystem::exists(dir / "out" / name));
    if (std::string(name) != "hits.txt" && std::string(name) != "hits_time.txt") {
      EXPECT_EQ(numbers(dir / "out" / name).size(), 1025u);
    }
  }
}

TEST(AverageOnMadeRecords, SeveralPointsFromTablesEachGetTheirAccelerance) {
  TempDir dir;
  const auto made = examples::make_records(
      dir.path(), {"--hits", "3", "--table", "--rate", "4096", "--samples", "8192", "--mode2",
                   "0.5,3.2e6,60", "--shape1", "1,0.5,-0.25", "--shape2", "0.8,0,1"});
  ASSERT_EQ(made.exit_status, 0) << made.errors;
  std::vector<std::string> args = {"average", "--table"};
  for (const std::string& f : glob(dir.path(), "hit", ".csv")) args.push_back(f);
  args.insert(args.end(), {"--columns", "1,2,3,4,5", "-o", "out"});
  const RunResult r = run_lab(dir.path(), args);
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  const std::string h1_text = testing::read_file(dir / "out" / "H1.txt");
  EXPECT_NE(h1_text.find("# responses: accel1_m/s2 accel2_m/s2 accel3_m/s2\n"), std::string::npos)
      << h1_text;
  EXPECT_NE(h1_text.find(
                "# f_Hz re_accel1_m/s2 im_accel1_m/s2 re_accel2_m/s2 im_accel2_m/s2 re_accel3_m/s2 "
                "im_accel3_m/s2\n"),
            std::string::npos);

  examples::HitSeries series;
  series.test.modes.push_back({0.5, 3.2e6, 60});
  series.shapes = {{1, 0.5, -0.25}, {0.8, 0, 1}};
  const auto h1 = numbers(dir / "out" / "H1.txt");
  ASSERT_EQ(h1.size(), 4097u);
  // At each resonance the response is strong and what folds back from above fs/2 is weak: every
  // point's H1 is its accelerance there to 1 %, the shapes of both modes with it.
  for (const examples::Mode& mode : series.test.modes) {
    const std::size_t k = static_cast<std::size_t>(std::lround(mode.natural_frequency() / 0.5));
    for (std::size_t p = 1; p <= 3; ++p) {
      SCOPED_TRACE("fn " + std::to_string(mode.natural_frequency()) + ", point " +
                   std::to_string(p));
      const std::complex<double> want = examples::accelerance(series, p, h1[k][0]);
      const std::complex<double> got(h1[k][2 * p - 1], h1[k][2 * p]);
      EXPECT_LE(std::abs(got - want), 0.01 * std::abs(want));
    }
  }
}

}  // namespace
}  // namespace vibfrf::lab
