// The least-squares complex-frequency fit of a common denominator to several FRFs.
//
// FRF o is modelled as N_o(Ω)/D(Ω), polynomials of degree n (the model order) with real
// coefficients in Ω = e^(jωΔt), where Δt = 1/(2·f_top) puts the lines from 0 Hz to the highest
// one, f_top, on the upper half of the unit circle (real coefficients give the lower half, the
// negative frequencies). There the powers of Ω are nearly orthogonal, which keeps the equations
// well conditioned up to high orders. The equation error N_o − H_o·D is minimised in least
// squares over every line of every FRF, each FRF scaled to unit RMS so that each counts alike.
// The numerators are eliminated from the normal equations, which leaves n + 1 equations in D's
// coefficients, the highest one fixed to 1; every solve is by orthogonal (QR) factorisation.
// The poles are D's roots z, the eigenvalues of its companion matrix, mapped back by
// λ = ln(z)/Δt.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

#include "lab/modal/frf_lines.hpp"

namespace vibfrf::lab {

struct OrderPoles {
  std::size_t order = 0;
  std::vector<Complex> poles;  // every root of D, as λ in 1/s, as the FRFs show them
};

// The poles of every model order from 2 to max_order. The lines must number at least
// max_order (two real equations a line for the max_order + 1 coefficients of a numerator).
std::vector<OrderPoles> lscf_poles(const FrfLines& lines, std::size_t max_order);

// Δt of the fit: 1/(2·f_top).
double lscf_time_step(double top_hz);

}  // namespace vibfrf::lab
