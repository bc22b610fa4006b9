#include "lab/estimate/estimators.hpp"

#include <cassert>

namespace vibfrf::lab {

void estimate_frfs(std::span<const double> gff, std::span<const double> gxx,
                   std::span<const Complex> gfx, const Estimates& out) {
  assert(gff.size() == gxx.size() && gxx.size() == gfx.size() && out.h1.size() == gff.size());
  for (std::size_t k = 0; k < gff.size(); ++k) {
    out.h1[k] = frf_h1(gff[k], gfx[k]);
    out.h2[k] = frf_h2(gxx[k], gfx[k]);
    out.hv[k] = frf_hv(gff[k], gxx[k], gfx[k]);
    out.coherence[k] = coherence(gff[k], gxx[k], gfx[k]);
  }
}

LineRun longest_run_at_or_above(std::span<const double> values, double threshold,
                                std::size_t from) {
  LineRun best;
  std::size_t k = from;
  while (k < values.size()) {
    if (!(values[k] >= threshold)) {
      ++k;
      continue;
    }
    const std::size_t first = k;
    while (k < values.size() && values[k] >= threshold) ++k;
    if (!best.found || k - first > best.last - best.first + 1) best = {first, k - 1, true};
  }
  return best;
}

}  // namespace vibfrf::lab
