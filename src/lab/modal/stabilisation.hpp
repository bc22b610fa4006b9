// The stabilisation diagram of a fit over many model orders, and the choice of the physical poles
// from it. A physical pole comes back at nearly the same place at every order once the order is
// high enough; poles that fit noise or the model's shortcomings wander from order to order, or
// come out with negative damping. A pole is stable when a pole of the previous order lies within
// 1 % of its natural frequency and 5 % of its damping ratio; following such matches down the
// orders gives columns, and the long columns are the physical modes.
#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <vector>

#include "lab/modal/lscf.hpp"
#include "lab/modal/poles.hpp"

namespace vibfrf::lab {

// A band of frequencies, both ends included, Hz.
struct Band {
  double low_hz = 0;
  double high_hz = 0;
  bool holds(double f) const { return f >= low_hz && f <= high_hz; }
};

struct StabilityTolerances {
  double frequency = 0.01;  // relative
  double damping = 0.05;    // relative
};

inline constexpr std::size_t no_pole = std::numeric_limits<std::size_t>::max();

// One pole of the diagram: the upper pole of a mode, its natural frequency in the band.
struct DiagramPole {
  std::size_t order = 0;
  Complex measured;  // as the FRFs show it
  NaturalMode mode;  // of the structure: the window's decay taken out
  bool stable = false;
  std::size_t previous = no_pole;  // the pole of the previous order it matches, when stable
  std::size_t column = 1;          // orders in a row, down to this one, that the pole has held
};

// The poles of every order whose natural frequency lies in the band (after the window's decay σ
// is taken out), by order, each order's by frequency. A pole with zero or negative damping is
// never stable and matches nothing.
std::vector<DiagramPole> stabilisation_diagram(std::span<const OrderPoles> orders, Band band,
                                               double sigma, StabilityTolerances tolerances = {});

// The physical poles, as indices into the diagram, by frequency. With wanted = 0, every column
// that holds for at least `min_column` orders; otherwise the `wanted` longest columns (fewer when
// the diagram has fewer). A column is represented by its pole of the highest order; two columns
// ending within the frequency tolerance of each other are one mode, the longer kept.
std::vector<std::size_t> select_physical_poles(std::span<const DiagramPole> diagram,
                                               std::size_t wanted, std::size_t min_column,
                                               StabilityTolerances tolerances = {});

// The column length that marks a physical mode in a diagram of orders 2 to max_order.
std::size_t physical_column_length(std::size_t max_order);

}  // namespace vibfrf::lab
