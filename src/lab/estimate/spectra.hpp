// Averaged one-sided spectra of several hits:
//   G_xy[k] = c_k/(fs·N) · mean over hits of conj(X_k)·Y_k,
// c_k = 1 at k = 0 and at k = N/2 (N even), 2 elsewhere. The kernels add one hit's products to
// running sums; scale_one_sided turns the sums into the averaged spectra.
#pragma once

#include <complex>
#include <cstddef>
#include <span>

namespace vibfrf::lab {

using Complex = std::complex<double>;

// sum[k] += |x[k]|²
void add_auto_products(std::span<const Complex> x, std::span<double> sum);

// sum[k] += conj(f[k])·x[k]
void add_cross_products(std::span<const Complex> f, std::span<const Complex> x,
                        std::span<Complex> sum);

// c_k/(fs·N) divided by the number of hits averaged: the factor of line k.
double one_sided_factor(std::size_t k, std::size_t n, double fs, std::size_t hits);

// Multiplies each line of the sums by its one_sided_factor.
void scale_one_sided(std::span<double> sums, std::size_t n, double fs, std::size_t hits);
void scale_one_sided(std::span<Complex> sums, std::size_t n, double fs, std::size_t hits);

}  // namespace vibfrf::lab
