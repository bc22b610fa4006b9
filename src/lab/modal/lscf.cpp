#include "lab/modal/lscf.hpp"

#include <Eigen/Dense>

#include <cassert>
#include <cmath>
#include <numbers>
#include <span>

namespace vibfrf::lab {
namespace {

using Eigen::MatrixXd;
using Eigen::VectorXd;

// With Γ[k][j] = Ω_k^j and Φ_o[k][j] = −H_o[k]·Ω_k^j, the normal equations' blocks are
// R = Re ΓᴴΓ, S_o = Re ΓᴴΦ_o and T_o = Re Φ_oᴴΦ_o. Each entry depends on j − i only (the
// matrices are Toeplitz), so the sums of Ω_k^d, H_o·Ω_k^d and |H_o|²·Ω_k^d over the lines, for
// d = −n … n, give them at every order up to n.
struct PowerSums {
  std::size_t max_order = 0;
  std::vector<Complex> r;               // Σ Ω^d, d = 0 … n
  std::vector<std::vector<Complex>> s;  // per FRF: Σ H·Ω^d at index d + n, d = −n … n
  std::vector<std::vector<Complex>> t;  // per FRF: Σ |H|²·Ω^d, d = 0 … n
};

// `weight`: one per line (each line's terms are multiplied by it), or empty for none.
PowerSums power_sums(const FrfLines& lines, std::size_t n, double dt,
                     std::span<const double> weight) {
  PowerSums p;
  p.max_order = n;
  p.r.assign(n + 1, Complex{});
  p.s.assign(lines.frfs.size(), std::vector<Complex>(2 * n + 1, Complex{}));
  p.t.assign(lines.frfs.size(), std::vector<Complex>(n + 1, Complex{}));
  std::vector<double> scale(lines.frfs.size());
  for (std::size_t o = 0; o < lines.frfs.size(); ++o) {
    double energy = 0;
    for (const Complex h : lines.frfs[o]) energy += std::norm(h);
    const double rms = std::sqrt(energy / static_cast<double>(lines.frfs[o].size()));
    scale[o] = rms > 0.0 ? 1.0 / rms : 1.0;
  }
  std::vector<Complex> power(n + 1);
  for (std::size_t k = 0; k < lines.frequency_hz.size(); ++k) {
    const double angle = -2.0 * std::numbers::pi * lines.frequency_hz[k] * dt;
    const double w = weight.empty() ? 1.0 : weight[k];
    for (std::size_t d = 0; d <= n; ++d) {
      power[d] = std::polar(w, angle * static_cast<double>(d));
      p.r[d] += power[d];
    }
    for (std::size_t o = 0; o < lines.frfs.size(); ++o) {
      const Complex h = lines.frfs[o][k] * scale[o];
      const double h2 = std::norm(h);
      std::vector<Complex>& s = p.s[o];
      std::vector<Complex>& t = p.t[o];
      for (std::size_t d = 0; d <= n; ++d) {
        s[n + d] += h * power[d];
        t[d] += h2 * power[d];
      }
      for (std::size_t d = 1; d <= n; ++d) s[n - d] += h * std::conj(power[d]);
    }
  }
  return p;
}

// The denominator's coefficients a_0 … a_(n−1) of order n (a_n = 1).
VectorXd denominator(const PowerSums& p, std::size_t n) {
  const auto size = static_cast<Eigen::Index>(n + 1);
  const std::size_t top = p.max_order;
  MatrixXd r(size, size);
  for (Eigen::Index i = 0; i < size; ++i)
    for (Eigen::Index j = 0; j < size; ++j)
      r(i, j) = p.r[static_cast<std::size_t>(std::abs(i - j))].real();
  const Eigen::ColPivHouseholderQR<MatrixXd> r_factors(r);

  // The reduced normal matrix Σ_o T_o − S_oᵀ R⁻¹ S_o: what remains of the problem once each
  // numerator takes its best value for a given denominator.
  MatrixXd reduced = MatrixXd::Zero(size, size);
  MatrixXd s(size, size), t(size, size);
  for (std::size_t o = 0; o < p.s.size(); ++o) {
    for (Eigen::Index i = 0; i < size; ++i)
      for (Eigen::Index j = 0; j < size; ++j) {
        s(i, j) = -p.s[o][static_cast<std::size_t>(static_cast<Eigen::Index>(top) + j - i)].real();
        t(i, j) = p.t[o][static_cast<std::size_t>(std::abs(i - j))].real();
      }
    reduced += t - s.transpose() * r_factors.solve(s);
  }
  const auto m = static_cast<Eigen::Index>(n);
  return reduced.topLeftCorner(m, m).colPivHouseholderQr().solve(-reduced.col(m).head(m));
}

// The roots of z^n + a_(n−1)·z^(n−1) + … + a_0, as eigenvalues of the companion matrix.
Eigen::VectorXcd roots(const VectorXd& a) {
  const Eigen::Index n = a.size();
  MatrixXd companion = MatrixXd::Zero(n, n);
  for (Eigen::Index j = 0; j < n; ++j) companion(0, j) = -a(n - 1 - j);
  for (Eigen::Index i = 1; i < n; ++i) companion(i, i - 1) = 1.0;
  const Eigen::EigenSolver<MatrixXd> solver(companion, false);
  return solver.eigenvalues();
}

// 1/|D(Ω_k)|² at every line, D the real polynomial whose roots are the given poles and their
// conjugates, scaled to a mean of 1.
std::vector<double> line_weights(std::span<const double> frequency_hz,
                                 std::span<const Complex> poles, double dt) {
  std::vector<double> weight(frequency_hz.size());
  double sum = 0;
  for (std::size_t k = 0; k < frequency_hz.size(); ++k) {
    const Complex omega = std::polar(1.0, -2.0 * std::numbers::pi * frequency_hz[k] * dt);
    double d = 1.0;
    for (const Complex pole : poles) {
      const Complex z = std::exp(-pole * dt);
      d *= std::norm(omega - z) * std::norm(omega - std::conj(z));
    }
    weight[k] = 1.0 / d;
    sum += weight[k];
  }
  if (!std::isfinite(sum) || !(sum > 0.0)) return {};
  for (double& w : weight) w *= static_cast<double>(weight.size()) / sum;
  return weight;
}

}  // namespace

double lscf_time_step(double top_hz) { return 1.0 / (2.0 * top_hz); }

std::vector<OrderPoles> lscf_poles(const FrfLines& lines, std::size_t max_order,
                                   std::span<const Complex> weighting_poles) {
  assert(max_order >= 2 && lines.frequency_hz.size() >= max_order && !lines.frfs.empty());
  const double dt = lscf_time_step(lines.frequency_hz.back());
  const std::vector<double> weight = weighting_poles.empty()
                                         ? std::vector<double>{}
                                         : line_weights(lines.frequency_hz, weighting_poles, dt);
  const PowerSums sums = power_sums(lines, max_order, dt, weight);
  std::vector<OrderPoles> orders;
  for (std::size_t n = 2; n <= max_order; ++n) {
    OrderPoles order{n, {}};
    for (const Complex z : roots(denominator(sums, n)))
      if (z != Complex{}) order.poles.push_back(-std::log(z) / dt);
    orders.push_back(std::move(order));
  }
  return orders;
}

}  // namespace vibfrf::lab
