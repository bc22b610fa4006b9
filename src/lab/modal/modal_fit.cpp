#include "lab/modal/modal_fit.hpp"

#include <cassert>
#include <cmath>

namespace vibfrf::lab {

ModalFit fit_modes(const FrfLines& lines, const ModalSettings& settings) {
  assert(!lines.frequency_hz.empty());
  ModalFit fit;
  const Band band{lines.frequency_hz.front(), lines.frequency_hz.back()};
  if (settings.method == ModalMethod::lscf) {
    // A first, unweighted fit finds the physical poles; the second, weighted by them, places
    // them (see lscf.hpp).
    const std::size_t min_column = physical_column_length(settings.max_order);
    std::vector<DiagramPole> first =
        stabilisation_diagram(lscf_poles(lines, settings.max_order), band, settings.sigma);
    std::vector<Complex> weighting;
    for (const std::size_t i : select_physical_poles(first, 0, min_column))
      weighting.push_back(first[i].measured);
    fit.diagram = weighting.empty()
                      ? std::move(first)
                      : stabilisation_diagram(lscf_poles(lines, settings.max_order, weighting),
                                              band, settings.sigma);
    for (const std::size_t i : select_physical_poles(fit.diagram, settings.modes, min_column)) {
      const DiagramPole& p = fit.diagram[i];
      fit.modes.push_back({p.measured, p.mode, p.order, p.column});
    }
  } else {
    fit.peaks = pick_peaks(lines, settings.modes);
    for (const Peak& peak : fit.peaks) {
      // The peak is taken as the damped frequency fn·√(1 − ζ²), the pole's imaginary part (the
      // peaks of receptance, mobility and accelerance lie within a fraction ζ² of it).
      const Complex measured =
          pole_of(peak.f_hz / std::sqrt(1.0 - peak.zeta * peak.zeta), peak.zeta);
      fit.modes.push_back({measured, natural_mode(without_window_decay(measured, settings.sigma))});
    }
  }
  std::vector<Complex> poles;
  for (const FittedMode& m : fit.modes) poles.push_back(m.measured);
  fit.residues = fit_residues(lines, poles, settings.jomega_power);
  return fit;
}

std::vector<std::vector<Complex>> mode_shapes(const ResidueFit& fit) {
  const std::size_t modes = fit.residues.empty() ? 0 : fit.residues.front().size();
  std::vector<std::vector<Complex>> shapes(modes);
  for (const std::vector<Complex>& frf : fit.residues)
    for (std::size_t r = 0; r < modes; ++r) shapes[r].push_back(frf[r]);
  return shapes;
}

}  // namespace vibfrf::lab
