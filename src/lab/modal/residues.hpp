// Residues of known poles, fitted to FRFs by linear least squares in the frequency domain.
//
// FRF o, of the form whose power of jω over displacement is p (receptance 0, mobility 1,
// accelerance 2), is modelled on its lines as
//   H_o(ω) = Σ_r [ R_or/(jω − λ_r) + conj(R_or)/(jω − conj(λ_r)) ] + L_o·(jω)^(p−2) + U_o·(jω)^p
// with complex residues R_or and real residual terms: L_o for the modes below the band (a mass
// line: 1/(jω)² in receptance), U_o for those above it (a stiffness line: a constant in
// receptance). The residues are those of the FRF in its own form. Solved by QR with column
// pivoting, the columns scaled to unit length first.
#pragma once

#include <span>
#include <vector>

#include "lab/modal/frf_lines.hpp"

namespace vibfrf::lab {

struct ResidueFit {
  std::vector<std::vector<Complex>> residues;   // [frf][mode]
  std::vector<double> lower;                    // [frf] L_o
  std::vector<double> upper;                    // [frf] U_o
  std::vector<std::vector<Complex>> synthesis;  // [frf][line]: the model on the FRF's lines
  std::vector<double> error_percent;  // [frf] 100·‖H − model‖/‖H‖ over the lines
};

// `poles`: each mode's upper pole as the FRFs show it (1/s). `jomega_power`: 0, 1 or 2.
ResidueFit fit_residues(const FrfLines& lines, std::span<const Complex> poles, int jomega_power);

}  // namespace vibfrf::lab
