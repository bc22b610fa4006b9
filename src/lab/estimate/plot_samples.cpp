#include "lab/estimate/plot_samples.hpp"

#include <algorithm>
#include <cmath>

#include "lab/estimate/quality.hpp"

namespace vibfrf::lab {

std::vector<std::size_t> plot_samples(std::span<const double> force,
                                      std::span<const double> response, std::size_t impact_samples,
                                      std::size_t budget) {
  const std::size_t n = force.size();
  std::vector<std::size_t> keep;
  if (n == 0) return keep;
  budget = std::max(budget, 2 * impact_samples + 2);
  if (n <= budget) {
    for (std::size_t i = 0; i < n; ++i) keep.push_back(i);
    return keep;
  }
  const std::size_t peak = main_pulse(force).peak_index;
  const std::size_t impact_begin = peak - std::min(peak, impact_samples / 8);
  const std::size_t impact_end = std::min(n, peak + impact_samples);
  // Two samples a block outside the impact.
  const std::size_t outside = n - (impact_end - impact_begin);
  const std::size_t blocks = std::max<std::size_t>(1, (budget - (impact_end - impact_begin)) / 2);
  const std::size_t block = std::max<std::size_t>(1, (outside + blocks - 1) / blocks);
  const auto thin = [&](std::size_t begin, std::size_t end) {
    for (std::size_t start = begin; start < end; start += block) {
      const std::size_t stop = std::min(end, start + block);
      std::size_t largest = start, lowest = start;
      for (std::size_t i = start; i < stop; ++i) {
        if (std::abs(response[i]) > std::abs(response[largest])) largest = i;
        if (response[i] < response[lowest]) lowest = i;
      }
      keep.push_back(std::min(largest, lowest));
      if (largest != lowest) keep.push_back(std::max(largest, lowest));
    }
  };
  keep.push_back(0);
  thin(1, impact_begin);
  for (std::size_t i = std::max<std::size_t>(impact_begin, 1); i < impact_end; ++i)
    keep.push_back(i);
  thin(std::max<std::size_t>(impact_end, 1), n - 1);
  keep.push_back(n - 1);
  keep.erase(std::unique(keep.begin(), keep.end()), keep.end());
  return keep;
}

}  // namespace vibfrf::lab
