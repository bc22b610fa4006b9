#include "lab/estimate/windows.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vibfrf::lab {
namespace {

void expect_weights(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k)
    EXPECT_NEAR(got[k], want[k], 1e-15) << "w[" << k << "]";
}

TEST(Windows, WeightsOfEachKind) {
  struct Row {
    const char* name;
    WindowSettings settings;
    std::size_t n;
    std::vector<double> force, response;
  };
  const Row rows[] = {
      {"rect", {}, 3, {1, 1, 1}, {1, 1, 1}},
      {"hann, periodic", {WindowShape::hann, 1.0, 1.0}, 4, {0, 0.5, 1, 0.5}, {0, 0.5, 1, 0.5}},
      {"force window: floor(0.5 * 5) = 2 samples kept",
       {WindowShape::rect, 0.5, 1.0},
       5,
       {1, 1, 0, 0, 0},
       {1, 1, 1, 1, 1}},
      {"force window 1 keeps all", {WindowShape::rect, 1.0, 1.0}, 3, {1, 1, 1}, {1, 1, 1}},
      {"exponential to 0.01 at the last sample",
       {WindowShape::rect, 1.0, 0.01},
       3,
       {1, 0.1, 0.01},
       {1, 0.1, 0.01}},
      {"all three",
       {WindowShape::hann, 0.75, 0.25},
       4,
       {0, 0.5 * std::pow(0.25, 1.0 / 3), std::pow(0.25, 2.0 / 3), 0},
       {0, 0.5 * std::pow(0.25, 1.0 / 3), std::pow(0.25, 2.0 / 3), 0.5 * 0.25}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ChannelWindows w = make_windows(row.settings, row.n);
    expect_weights(w.force, row.force);
    expect_weights(w.response, row.response);
  }
}

TEST(Windows, ExponentialSigmaIsTheDecayItAdds) {
  // e^(−σ t) at the last sample, t = (N − 1)/fs, is E.
  const double fs = 2048, e = 0.01;
  const std::size_t n = 4096;
  const double sigma = exponential_sigma(e, fs, n);
  EXPECT_NEAR(std::exp(-sigma * static_cast<double>(n - 1) / fs), e, 1e-15);
  EXPECT_EQ(exponential_sigma(1.0, fs, n), 0.0);
}

}  // namespace
}  // namespace vibfrf::lab
