#include "lab/estimate/plot_samples.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vibfrf::lab {
namespace {

TEST(PlotSamples, ImpactInFullPeaksKeptWithinBudget) {
  const std::size_t n = 65536, impact = 800, budget = 4096;
  std::vector<double> force(n, 0.0), response(n);
  force[1000] = 100;  // the impact
  force[1010] = 60;
  force[1400] = 30;  // a bounce, 400 samples later
  for (std::size_t i = 0; i < n; ++i)
    response[i] = std::exp(-2e-4 * static_cast<double>(i)) * std::sin(0.3 * static_cast<double>(i));
  response[50000] = 5;  // a spike far from the impact, which must not be lost
  const std::vector<std::size_t> keep = plot_samples(force, response, impact, budget);
  EXPECT_LE(keep.size(), budget + 4);
  EXPECT_TRUE(std::is_sorted(keep.begin(), keep.end()));
  EXPECT_EQ(std::adjacent_find(keep.begin(), keep.end()), keep.end());
  EXPECT_EQ(keep.front(), 0u);
  EXPECT_EQ(keep.back(), n - 1);
  for (std::size_t i = 1000 - impact / 8; i < 1000 + impact; ++i)
    EXPECT_TRUE(std::binary_search(keep.begin(), keep.end(), i)) << i;
  EXPECT_TRUE(std::binary_search(keep.begin(), keep.end(), std::size_t{50000}));
}

TEST(PlotSamples, ShortRecordsAreKeptWhole) {
  const std::vector<double> force = {0, 5, 1, 0}, response = {0, 1, -1, 0};
  EXPECT_EQ(plot_samples(force, response, 1, 100), (std::vector<std::size_t>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace vibfrf::lab
