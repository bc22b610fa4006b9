// The least-squares complex-frequency fit of a common denominator to several FRFs.
//
// FRF o is modelled as N_o(Ω)/D(Ω), polynomials of degree n (the model order) with real
// coefficients in Ω = e^(−jωΔt), where Δt = 1/(2·f_top) puts the lines from 0 Hz to the highest
// one, f_top, on the lower half of the unit circle (real coefficients give the other half, the
// negative frequencies). There the powers of Ω are nearly orthogonal, which keeps the equations
// well conditioned up to high orders. The equation error N_o − H_o·D is minimised in weighted
// least squares over every line of every FRF, each FRF scaled to unit RMS so that each counts
// alike. The numerators are eliminated from the normal equations, which leaves n + 1 equations
// in D's coefficients, the highest one fixed to 1; every solve is by orthogonal (QR)
// factorisation. The poles are D's roots z, the eigenvalues of its companion matrix, mapped back
// by λ = −ln(z)/Δt: a stable pole lies outside the unit circle, and the poles that only fit noise,
// which the fixed highest coefficient keeps inside it, come out with negative damping.
//
// The weights: the equation error is the FRF's misfit times D, and D is small at the resonances,
// so unweighted, the lines between resonances govern the fit and noise biases the poles (close
// modes most). Given the poles of a first fit, every line is weighted by 1/|D₀(Ω)|², D₀ the
// polynomial of those poles (one step of Sanathanan and Koerner's iteration), which makes the
// error near each resonance nearly the FRF's own misfit. Only the physical poles of the first fit
// go into D₀: a pole that fits noise may sit on the unit circle and give one line all the weight.
#pragma once

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

#include "lab/modal/frf_lines.hpp"

namespace vibfrf::lab {

struct OrderPoles {
  std::size_t order = 0;
  std::vector<Complex> poles;  // every root of D, as λ in 1/s, as the FRFs show them
};

// The poles of every model order from 2 to max_order, each line weighted by the poles of a
// first fit (as λ, upper poles; none: unweighted). The lines must number at least max_order (two
// real equations a line for the max_order + 1 coefficients of a numerator).
std::vector<OrderPoles> lscf_poles(const FrfLines& lines, std::size_t max_order,
                                   std::span<const Complex> weighting_poles = {});

// Δt of the fit: 1/(2·f_top).
double lscf_time_step(double top_hz);

}  // namespace vibfrf::lab
