#include "lab/modal/mac.hpp"

#include <cassert>

namespace vibfrf::lab {

double mac(std::span<const Complex> a, std::span<const Complex> b) {
  assert(a.size() == b.size());
  Complex cross{};
  double aa = 0, bb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    cross += std::conj(a[i]) * b[i];
    aa += std::norm(a[i]);
    bb += std::norm(b[i]);
  }
  return aa > 0.0 && bb > 0.0 ? std::norm(cross) / (aa * bb) : 0.0;
}

std::vector<std::vector<double>> auto_mac(const std::vector<std::vector<Complex>>& shapes) {
  std::vector<std::vector<double>> m(shapes.size(), std::vector<double>(shapes.size()));
  for (std::size_t i = 0; i < shapes.size(); ++i)
    for (std::size_t j = 0; j < shapes.size(); ++j) m[i][j] = mac(shapes[i], shapes[j]);
  return m;
}

}  // namespace vibfrf::lab
