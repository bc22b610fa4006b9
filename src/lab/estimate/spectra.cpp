#include "lab/estimate/spectra.hpp"

#include <cassert>

namespace vibfrf::lab {

void add_auto_products(std::span<const Complex> x, std::span<double> sum) {
  assert(x.size() == sum.size());
  for (std::size_t k = 0; k < x.size(); ++k) sum[k] += std::norm(x[k]);
}

void add_cross_products(std::span<const Complex> f, std::span<const Complex> x,
                        std::span<Complex> sum) {
  assert(f.size() == x.size() && x.size() == sum.size());
  for (std::size_t k = 0; k < x.size(); ++k) {
    // conj(f)·x written out: the library's complex product checks for infinities on every call.
    const double re = f[k].real() * x[k].real() + f[k].imag() * x[k].imag();
    const double im = f[k].real() * x[k].imag() - f[k].imag() * x[k].real();
    sum[k] += Complex(re, im);
  }
}

double one_sided_factor(std::size_t k, std::size_t n, double fs, std::size_t hits) {
  const bool single = k == 0 || (n % 2 == 0 && k == n / 2);
  return (single ? 1.0 : 2.0) / (fs * static_cast<double>(n) * static_cast<double>(hits));
}

void scale_one_sided(std::span<double> sums, std::size_t n, double fs, std::size_t hits) {
  for (std::size_t k = 0; k < sums.size(); ++k) sums[k] *= one_sided_factor(k, n, fs, hits);
}

void scale_one_sided(std::span<Complex> sums, std::size_t n, double fs, std::size_t hits) {
  for (std::size_t k = 0; k < sums.size(); ++k) sums[k] *= one_sided_factor(k, n, fs, hits);
}

}  // namespace vibfrf::lab
