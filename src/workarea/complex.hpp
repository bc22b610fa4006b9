// The entry of the record and spectrum arrays, on its own so that the kernels that work on such
// entries need not include the work area.
#pragma once

namespace vibfrf {

// One spectral line or sample: real part first, both single precision.
struct Complex {
  float re = 0.0f;
  float im = 0.0f;
};

}  // namespace vibfrf
