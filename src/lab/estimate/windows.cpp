#include "lab/estimate/windows.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vibfrf::lab {

void fill_window(std::span<double> w, WindowShape shape) {
  const double n = static_cast<double>(w.size());
  for (std::size_t k = 0; k < w.size(); ++k)
    w[k] = shape == WindowShape::hann
               ? 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(k) / n)
               : 1.0;
}

void cut_after_fraction(std::span<double> w, double fraction) {
  const double kept = std::floor(fraction * static_cast<double>(w.size()));
  const std::size_t first_cut = std::min(w.size(), static_cast<std::size_t>(std::max(0.0, kept)));
  std::fill(w.begin() + static_cast<std::ptrdiff_t>(first_cut), w.end(), 0.0);
}

void multiply_exponential(std::span<double> w, double end_fraction) {
  if (w.size() < 2 || end_fraction == 1.0) return;
  const double last = static_cast<double>(w.size() - 1);
  for (std::size_t k = 0; k < w.size(); ++k)
    w[k] *= std::pow(end_fraction, static_cast<double>(k) / last);
}

double exponential_sigma(double end_fraction, double fs, std::size_t n) {
  if (n < 2 || end_fraction == 1.0) return 0.0;  // not −0: no window adds no decay
  return -fs * std::log(end_fraction) / static_cast<double>(n - 1);
}

ChannelWindows make_windows(const WindowSettings& settings, std::size_t n) {
  ChannelWindows w{std::vector<double>(n), std::vector<double>(n)};
  fill_window(w.response, settings.shape);
  multiply_exponential(w.response, settings.exponential);
  w.force = w.response;
  cut_after_fraction(w.force, settings.force_fraction);
  return w;
}

}  // namespace vibfrf::lab
