#include "lab/modal/poles.hpp"

#include <cmath>
#include <numbers>

namespace vibfrf::lab {

NaturalMode natural_mode(Complex pole) {
  const double omega = std::abs(pole);
  return {omega / (2.0 * std::numbers::pi), omega > 0.0 ? -pole.real() / omega : 0.0};
}

Complex pole_of(double fn_hz, double zeta) {
  const double omega = 2.0 * std::numbers::pi * fn_hz;
  return {-zeta * omega, omega * std::sqrt(1.0 - zeta * zeta)};
}

}  // namespace vibfrf::lab
