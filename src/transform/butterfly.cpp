#include "transform/butterfly.hpp"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace vibfrf {
namespace {

// Two entries side by side, re, im, re, im: the butterflies take two at a time. Each lane gets
// the operations the single-entry formula gives it, in the same order, so the result is the
// same to the bit: re = y.re*w.re - y.im*w.im (written as adding the negated product, which is
// the same IEEE operation) and im = y.im*w.re + y.re*w.im.
typedef float Pair __attribute__((vector_size(16)));

// Complex is two floats with default member values, trivially copyable: copied as bytes.
Pair load(const Complex* p) {
  Pair v;
  std::memcpy(&v, static_cast<const void*>(p), sizeof v);
  return v;
}
void store(Complex* p, Pair v) { std::memcpy(static_cast<void*>(p), &v, sizeof v); }

// y * w for two entries and their two twiddles.
Pair times(Pair y, Pair w) {
  const Pair w_re = __builtin_shufflevector(w, w, 0, 0, 2, 2);
  const Pair w_im = __builtin_shufflevector(w, w, 1, 1, 3, 3);
  const Pair y_swapped = __builtin_shufflevector(y, y, 1, 0, 3, 2);  // im, re, im, re
  const Pair cross = y_swapped * w_im;                               // y.im*w.im, y.re*w.im
  return y * w_re + cross * Pair{-1.0f, 1.0f, -1.0f, 1.0f};
}

// The twiddle table of the stage with block length `length`: entry k is cos and the signed sine of
// k * two_pi / length. The first table (length 4) is computed whole. Each later one doubles the
// one before it in place: its even entries are the previous table's entries, moved up from the
// top down, because the angle of entry 2j at length 2L is that of entry j at length L to the bit
// ((2j * two_pi) / (2L) rounds exactly as (j * two_pi) / L: a factor of two in both operands of
// a rounded operation scales its result exactly); only the odd entries are computed, m/2 - 1
// cosine-and-sine pairs for a whole transform instead of m - 2.
void build_twiddles(std::span<Complex> table, std::size_t length, double two_pi, Sign sign) {
  const double direction = sign == Sign::forward ? -1.0 : 1.0;
  const auto entry = [&](std::size_t k) {
    const double angle = static_cast<double>(k) * two_pi / static_cast<double>(length);
    return Complex{static_cast<float>(std::cos(angle)),
                   static_cast<float>(direction * std::sin(angle))};
  };
  if (length == 4) {
    table[0] = entry(0);
    table[1] = entry(1);
    return;
  }
  for (std::size_t k = length / 2; k-- > 0;) table[k] = (k % 2 == 1) ? entry(k) : table[k / 2];
}

}  // namespace

void butterfly_passes(std::span<Complex> data, std::span<Complex> twiddles, unsigned nstages,
                      double two_pi, Sign sign, StageObserver on_stage) {
  const std::size_t m = data.size();
  if (nstages == 0) return;
  for (std::size_t p = 0; p + 1 < m; p += 2) {  // block length 2: no twiddle
    const Pair ab = load(&data[p]);
    const Pair ba = __builtin_shufflevector(ab, ab, 2, 3, 0, 1);
    // a + b (as b + a: the same sum) and a - b.
    store(&data[p], __builtin_shufflevector(ba + ab, ab - ba, 0, 1, 4, 5));
  }
  for (unsigned s = 2; s <= nstages; ++s) {
    if (on_stage != nullptr) on_stage(s, nstages);
    const std::size_t length = std::size_t{1} << s;
    const std::size_t half = length / 2;  // even from here on
    build_twiddles(twiddles, length, two_pi, sign);
    for (std::size_t t = 0; t < m; t += length) {
      Complex* const low = &data[t];
      Complex* const high = &data[t + half];
      for (std::size_t k = 0; k < half; k += 2) {
        const Pair x = load(low + k);
        const Pair u = times(load(high + k), load(&twiddles[k]));
        store(low + k, x + u);
        store(high + k, x - u);
      }
    }
  }
}

}  // namespace vibfrf
