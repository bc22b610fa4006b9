#include "lab/estimate/real_fft.hpp"

#include <fftw3.h>

#include <cassert>
#include <climits>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>

namespace vibfrf::lab {
namespace {

// FFTW's planner is not thread-safe; executing a plan is.
std::mutex planner;

}  // namespace

RealFft::RealFft(std::size_t n) : n_(n) {
  if (n == 0 || n > static_cast<std::size_t>(INT_MAX)) throw std::length_error("transform length");
  in_ = fftw_alloc_real(n);
  fftw_complex* out = fftw_alloc_complex(lines());
  out_ = out;
  if (in_ == nullptr || out == nullptr) {
    fftw_free(in_);
    fftw_free(out);
    throw std::bad_alloc();
  }
  std::lock_guard<std::mutex> lock(planner);
  plan_ = fftw_plan_dft_r2c_1d(static_cast<int>(n), in_, out, FFTW_ESTIMATE);
}

RealFft::~RealFft() {
  {
    std::lock_guard<std::mutex> lock(planner);
    fftw_destroy_plan(static_cast<fftw_plan>(plan_));
  }
  fftw_free(in_);
  fftw_free(out_);
}

void RealFft::transform(std::span<const double> x, std::span<const double> w,
                        std::span<Complex> out) {
  assert(x.size() == n_ && w.size() == n_ && out.size() >= lines());
  for (std::size_t k = 0; k < n_; ++k) in_[k] = x[k] * w[k];
  fftw_execute(static_cast<fftw_plan>(plan_));
  // std::complex<double> is laid out as FFTW's pair of re, im.
  std::memcpy(static_cast<void*>(out.data()), out_, lines() * sizeof(Complex));
}

}  // namespace vibfrf::lab
