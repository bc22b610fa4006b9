// Standard normal numbers for the simulated measurement noise, the same sequence for a seed on
// every standard library (to the last bit of the math library's log, sin and cos).
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

namespace vibfrf::examples {

// std::mt19937_64 is fully specified, and the Box–Muller transform written here (not
// std::normal_distribution, whose numbers differ between standard libraries) turns each pair of
// its outputs (as uniform numbers u1 in (0, 1] and u2 in [0, 1)) into the two independent
// numbers sqrt(−2 ln u1) cos(2π u2) and sqrt(−2 ln u1) sin(2π u2), used in that order.
class NormalNumbers {
 public:
  explicit NormalNumbers(std::uint64_t seed) : engine_(seed) {}

  double next() {
    if (has_spare_) {
      has_spare_ = false;
      return spare_;
    }
    constexpr double unit = 1.0 / 9007199254740992.0;  // 2^-53: the top 53 bits make a double
    const double u1 = static_cast<double>((engine_() >> 11) + 1) * unit;
    const double u2 = static_cast<double>(engine_() >> 11) * unit;
    const double radius = std::sqrt(-2.0 * std::log(u1));
    const double angle = 2.0 * std::numbers::pi * u2;
    spare_ = radius * std::sin(angle);
    has_spare_ = true;
    return radius * std::cos(angle);
  }

 private:
  std::mt19937_64 engine_;
  double spare_ = 0.0;
  bool has_spare_ = false;
};

}  // namespace vibfrf::examples
