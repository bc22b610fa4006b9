#include "lab/modal/residues.hpp"

#include <Eigen/Dense>

#include <cmath>
#include <numbers>

namespace vibfrf::lab {
namespace {

using Eigen::Index;
using Eigen::MatrixXcd;
using Eigen::MatrixXd;

// (jω)^power for a power from −2 to 2.
Complex jomega_to(double omega, int power) {
  Complex v(1.0, 0.0);
  const Complex s(0.0, omega);
  for (int i = 0; i < power; ++i) v *= s;
  for (int i = 0; i > power; --i) v /= s;
  return v;
}

// The model's basis, one column per real unknown: for each mode the functions that multiply
// Re R and Im R, then the lower and the upper residual term.
MatrixXcd basis(std::span<const double> frequency_hz, std::span<const Complex> poles, int power) {
  const auto lines = static_cast<Index>(frequency_hz.size());
  const auto modes = static_cast<Index>(poles.size());
  MatrixXcd b(lines, 2 * modes + 2);
  const Complex j(0.0, 1.0);
  for (Index k = 0; k < lines; ++k) {
    const double omega = 2.0 * std::numbers::pi * frequency_hz[static_cast<std::size_t>(k)];
    const Complex s(0.0, omega);
    for (Index r = 0; r < modes; ++r) {
      const Complex pole = poles[static_cast<std::size_t>(r)];
      const Complex upper = 1.0 / (s - pole);
      const Complex lower = 1.0 / (s - std::conj(pole));
      b(k, 2 * r) = upper + lower;            // × Re R
      b(k, 2 * r + 1) = j * (upper - lower);  // × Im R
    }
    b(k, 2 * modes) = jomega_to(omega, power - 2);
    b(k, 2 * modes + 1) = jomega_to(omega, power);
  }
  return b;
}

// A complex matrix as real rows: the real parts above, the imaginary parts below.
MatrixXd stacked(const MatrixXcd& m) {
  MatrixXd out(2 * m.rows(), m.cols());
  out.topRows(m.rows()) = m.real();
  out.bottomRows(m.rows()) = m.imag();
  return out;
}

}  // namespace

ResidueFit fit_residues(const FrfLines& lines, std::span<const Complex> poles, int jomega_power) {
  const auto count = static_cast<Index>(lines.frequency_hz.size());
  const auto modes = static_cast<Index>(poles.size());
  const auto frfs = static_cast<Index>(lines.frfs.size());
  const MatrixXcd b = basis(lines.frequency_hz, poles, jomega_power);

  MatrixXd a = stacked(b);
  const Eigen::VectorXd norms = a.colwise().norm().transpose();
  for (Index c = 0; c < a.cols(); ++c)
    if (norms(c) > 0.0) a.col(c) /= norms(c);
  MatrixXcd h(count, frfs);
  for (Index o = 0; o < frfs; ++o)
    for (Index k = 0; k < count; ++k)
      h(k, o) = lines.frfs[static_cast<std::size_t>(o)][static_cast<std::size_t>(k)];
  MatrixXd x = a.colPivHouseholderQr().solve(stacked(h));
  for (Index c = 0; c < x.rows(); ++c)
    if (norms(c) > 0.0) x.row(c) /= norms(c);
  const MatrixXcd model = b * x.cast<Complex>();

  ResidueFit fit;
  for (Index o = 0; o < frfs; ++o) {
    std::vector<Complex> residues;
    for (Index r = 0; r < modes; ++r) residues.emplace_back(x(2 * r, o), x(2 * r + 1, o));
    fit.residues.push_back(std::move(residues));
    fit.lower.push_back(x(2 * modes, o));
    fit.upper.push_back(x(2 * modes + 1, o));
    std::vector<Complex> synthesis(static_cast<std::size_t>(count));
    double misfit = 0, energy = 0;
    for (Index k = 0; k < count; ++k) {
      synthesis[static_cast<std::size_t>(k)] = model(k, o);
      misfit += std::norm(h(k, o) - model(k, o));
      energy += std::norm(h(k, o));
    }
    fit.synthesis.push_back(std::move(synthesis));
    fit.error_percent.push_back(energy > 0.0 ? 100.0 * std::sqrt(misfit / energy) : 0.0);
  }
  return fit;
}

}  // namespace vibfrf::lab
