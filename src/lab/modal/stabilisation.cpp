#include "lab/modal/stabilisation.hpp"

#include <algorithm>
#include <cmath>

namespace vibfrf::lab {
namespace {

bool physical(const DiagramPole& p) { return p.mode.zeta > 0.0; }

bool matches(const NaturalMode& now, const NaturalMode& before, StabilityTolerances t) {
  return std::abs(now.fn_hz - before.fn_hz) <= t.frequency * before.fn_hz &&
         std::abs(now.zeta - before.zeta) <= t.damping * before.zeta;
}

}  // namespace

std::vector<DiagramPole> stabilisation_diagram(std::span<const OrderPoles> orders, Band band,
                                               double sigma, StabilityTolerances tolerances) {
  std::vector<DiagramPole> diagram;
  std::size_t previous_begin = 0, previous_end = 0, previous_order = 0;
  for (const OrderPoles& order : orders) {
    const std::size_t begin = diagram.size();
    for (const Complex pole : order.poles) {
      if (!(pole.imag() > 0.0)) continue;  // a mode's lower pole, or a real one
      const NaturalMode mode = natural_mode(without_window_decay(pole, sigma));
      if (!band.holds(mode.fn_hz)) continue;
      DiagramPole p;
      p.order = order.order;
      p.measured = pole;
      p.mode = mode;
      diagram.push_back(p);
    }
    const auto first = diagram.begin() + static_cast<std::ptrdiff_t>(begin);
    std::sort(first, diagram.end(), [](const DiagramPole& a, const DiagramPole& b) {
      return a.mode.fn_hz < b.mode.fn_hz;
    });
    const bool follows = previous_order != 0 && order.order == previous_order + 1;
    for (std::size_t i = begin; follows && i < diagram.size(); ++i) {
      DiagramPole& p = diagram[i];
      if (!physical(p)) continue;
      double nearest = 0;
      for (std::size_t j = previous_begin; j < previous_end; ++j) {
        const DiagramPole& q = diagram[j];
        if (!physical(q) || !matches(p.mode, q.mode, tolerances)) continue;
        const double distance = std::abs(p.mode.fn_hz - q.mode.fn_hz);
        if (p.previous == no_pole || distance < nearest) {
          p.previous = j;
          nearest = distance;
        }
      }
      if (p.previous != no_pole) {
        p.stable = true;
        p.column = diagram[p.previous].column + 1;
      }
    }
    previous_begin = begin;
    previous_end = diagram.size();
    previous_order = order.order;
  }
  return diagram;
}

std::vector<std::size_t> select_physical_poles(std::span<const DiagramPole> diagram,
                                               std::size_t wanted, std::size_t min_column,
                                               StabilityTolerances tolerances) {
  // The ends of the columns: stable poles that no pole of the next order continues.
  std::vector<bool> continued(diagram.size(), false);
  for (const DiagramPole& p : diagram)
    if (p.previous != no_pole) continued[p.previous] = true;
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < diagram.size(); ++i)
    if (diagram[i].stable && !continued[i]) ends.push_back(i);
  // The longest first; of equal ones, the one that reached the higher order.
  std::sort(ends.begin(), ends.end(), [&](std::size_t a, std::size_t b) {
    if (diagram[a].column != diagram[b].column) return diagram[a].column > diagram[b].column;
    return diagram[a].order > diagram[b].order;
  });
  std::vector<std::size_t> chosen;
  for (const std::size_t i : ends) {
    if (wanted > 0 && chosen.size() == wanted) break;
    if (wanted == 0 && diagram[i].column < min_column) break;
    const double f = diagram[i].mode.fn_hz;
    const bool same_mode = std::any_of(chosen.begin(), chosen.end(), [&](std::size_t c) {
      return std::abs(f - diagram[c].mode.fn_hz) <= tolerances.frequency * diagram[c].mode.fn_hz;
    });
    if (!same_mode) chosen.push_back(i);
  }
  std::sort(chosen.begin(), chosen.end(), [&](std::size_t a, std::size_t b) {
    return diagram[a].mode.fn_hz < diagram[b].mode.fn_hz;
  });
  return chosen;
}

std::size_t physical_column_length(std::size_t max_order) {
  const std::size_t orders = max_order >= 2 ? max_order - 1 : 0;
  return std::max<std::size_t>(3, (orders + 3) / 4);
}

}  // namespace vibfrf::lab
