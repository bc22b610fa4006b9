// Several FRFs of one reference on common frequency lines: what the modal kernels fit.
#pragma once

#include <complex>
#include <span>

namespace vibfrf::lab {

using Complex = std::complex<double>;

// frfs[o][k] is FRF o at frequency_hz[k]. The lines increase, lie above 0 Hz and hold finite
// values (the command checks that where it reads them); every FRF has as many lines.
struct FrfLines {
  std::span<const double> frequency_hz;
  std::span<const std::span<const Complex>> frfs;
};

}  // namespace vibfrf::lab
