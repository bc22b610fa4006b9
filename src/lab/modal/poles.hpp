// Poles of a structure and what a test engineer reads from them. A mode's pole, in the upper
// half-plane, is λ = −ζ·ωn + j·ωn·√(1 − ζ²) (1/s): its natural frequency is |λ|/2π and its damping
// ratio −Re λ/|λ|. Its conjugate is the same mode's other pole.
#pragma once

#include <complex>

namespace vibfrf::lab {

using Complex = std::complex<double>;

struct NaturalMode {
  double fn_hz = 0;  // the undamped natural frequency, |λ|/2π
  double zeta = 0;   // the damping ratio, −Re λ/|λ|
};

NaturalMode natural_mode(Complex pole);

// The upper pole of a mode of natural frequency fn_hz and damping ratio zeta (−1 < zeta < 1).
Complex pole_of(double fn_hz, double zeta);

// The exponential window multiplies the impulse response by e^(−σt), which moves every pole left
// by σ: the structure's own pole is the measured one moved back.
inline Complex without_window_decay(Complex measured, double sigma) {
  return measured + Complex(sigma, 0.0);
}

}  // namespace vibfrf::lab
