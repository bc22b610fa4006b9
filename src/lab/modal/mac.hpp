// The modal assurance criterion of two complex shape vectors:
//   MAC(a, b) = |aᴴb|² / ((aᴴa)·(bᴴb)),
// 1 when one is a complex multiple of the other, 0 when they are orthogonal; 0 when either is
// zero.
#pragma once

#include <complex>
#include <span>
#include <vector>

namespace vibfrf::lab {

using Complex = std::complex<double>;

double mac(std::span<const Complex> a, std::span<const Complex> b);

// The MAC of every pair of shapes: result[i][j] = MAC(shapes[i], shapes[j]).
std::vector<std::vector<double>> auto_mac(const std::vector<std::vector<Complex>>& shapes);

}  // namespace vibfrf::lab
