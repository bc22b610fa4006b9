// The transform of a real record, by FFTW: X[k] = Σ x[n]·w[n]·e^(−2πj·kn/N), lines k = 0 … N/2,
// not scaled. The plan is made once for the length and executed for every record.
#pragma once

#include <complex>
#include <cstddef>
#include <span>

namespace vibfrf::lab {

using Complex = std::complex<double>;

class RealFft {
 public:
  explicit RealFft(std::size_t n);  // any n >= 1
  ~RealFft();
  RealFft(const RealFft&) = delete;
  RealFft& operator=(const RealFft&) = delete;

  std::size_t size() const { return n_; }
  std::size_t lines() const { return n_ / 2 + 1; }

  // out[k] for k < lines(), of the record x weighted by w (both of size()).
  void transform(std::span<const double> x, std::span<const double> w, std::span<Complex> out);

 private:
  std::size_t n_;
  double* in_;
  void* out_;  // fftw_complex[lines()]
  void* plan_;
};

}  // namespace vibfrf::lab
