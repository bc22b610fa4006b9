// The frequency response estimators and the coherence, line by line, from averaged one-sided
// spectra Gff (force), Gxx (response) and Gfx = mean conj(F)·X:
//   H1 = Gfx/Gff, H2 = Gxx/Gxf with Gxf = conj(Gfx),
//   Hv = (Gxx − Gff + √((Gff − Gxx)² + 4|Gfx|²)) / (2·Gxf),
//   γ² = |Gfx|²/(Gff·Gxx), held to at most 1 (rounding can pass it by an ulp or so).
// A line without force or without response gives nan or inf, as the division does.
#pragma once

#include <complex>
#include <span>

namespace vibfrf::lab {

using Complex = std::complex<double>;

inline Complex frf_h1(double gff, Complex gfx) { return gfx / gff; }
inline Complex frf_h2(double gxx, Complex gfx) { return gxx / std::conj(gfx); }
inline Complex frf_hv(double gff, double gxx, Complex gfx) {
  const double root = std::sqrt((gff - gxx) * (gff - gxx) + 4.0 * std::norm(gfx));
  return (gxx - gff + root) / (2.0 * std::conj(gfx));
}
inline double coherence(double gff, double gxx, Complex gfx) {
  const double g = std::norm(gfx) / (gff * gxx);
  return g > 1.0 ? 1.0 : g;
}

struct Estimates {
  std::span<Complex> h1, h2, hv;
  std::span<double> coherence;
};

// Every line of the estimates from the spectra (all spans of one length).
void estimate_frfs(std::span<const double> gff, std::span<const double> gxx,
                   std::span<const Complex> gfx, const Estimates& out);

// The longest run of lines k >= from whose value is at least `threshold` (nan is below), as
// [first, last]; found is false when no line is.
struct LineRun {
  std::size_t first = 0;
  std::size_t last = 0;
  bool found = false;
};
LineRun longest_run_at_or_above(std::span<const double> values, double threshold, std::size_t from);

}  // namespace vibfrf::lab
