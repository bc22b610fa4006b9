// The windows applied to each hit's whole record before the transform.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace vibfrf::lab {

enum class WindowShape { rect, hann };

struct WindowSettings {
  WindowShape shape = WindowShape::rect;  // on both channels
  double force_fraction = 1.0;            // the force is kept for n < floor(F·N), 0 after
  double exponential = 1.0;               // E: both channels decay to E at the last sample; 1: none
};

// w[n] = 1 (rect) or 0.5 − 0.5·cos(2πn/N) (hann), N = w.size().
void fill_window(std::span<double> w, WindowShape shape);

// Sets w[n] = 0 for n >= floor(fraction·N), 0 < fraction <= 1.
void cut_after_fraction(std::span<double> w, double fraction);

// Multiplies w[n] by E^(n/(N−1)), 0 < E <= 1: the record decays to the fraction E at its end.
void multiply_exponential(std::span<double> w, double end_fraction);

// The decay rate the exponential window adds to every pole, 1/s: σ = −fs·ln(E)/(N − 1).
double exponential_sigma(double end_fraction, double fs, std::size_t n);

struct ChannelWindows {
  std::vector<double> force;
  std::vector<double> response;
};

// The force's and the responses' windows of an N-sample record.
ChannelWindows make_windows(const WindowSettings& settings, std::size_t n);

}  // namespace vibfrf::lab
