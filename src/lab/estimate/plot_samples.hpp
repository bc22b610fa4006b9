// Which samples of a hit to keep for a picture of it: the impact in full, the rest thinned out
// without losing its peaks.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace vibfrf::lab {

// The indices, rising, of at most about `budget` samples (at least 2·impact_samples + 2): every
// sample from impact_samples/8 before the force's peak to impact_samples after it, where a double
// hit shows; elsewhere, in blocks of equal length, the sample of each block where `response` has
// its largest magnitude and the one where it has its smallest value, so that the envelope of the
// decay and any clipped top stay visible. The first and the last sample are always kept.
std::vector<std::size_t> plot_samples(std::span<const double> force,
                                      std::span<const double> response, std::size_t impact_samples,
                                      std::size_t budget);

}  // namespace vibfrf::lab
