// What `modes` tells on the console: the fit, the modes, each FRF's fit error; warnings on
// standard error.
#include <cstdio>

#include "lab/cli/modes_outputs.hpp"
#include "lab/cli/warning.hpp"
#include "lab/io/number_text.hpp"

namespace vibfrf::lab {
namespace {

std::string g(double v, int digits) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*g", digits, v);
  return text;
}

void print_warnings(const FrfSet& set, const ModalFit& fit, const ModalSettings& s,
                    std::size_t asked_max_order) {
  if (s.method == ModalMethod::lscf && s.max_order < asked_max_order)
    warn("the band holds " + std::to_string(set.frequency_hz.size()) +
         " lines, which carry model orders up to " + std::to_string(s.max_order) + ", not " +
         std::to_string(asked_max_order));
  if (set.left_out > 0)
    warn(std::to_string(set.left_out) +
         " lines of the band hold nan or inf in some FRF and are left out of the fit");
  if (fit.modes.empty())
    warn(s.method == ModalMethod::lscf
             ? "no pole in the band stays stable over enough orders to be taken as a mode; widen "
               "the "
               "band, raise --max-order, or ask for the most stable with --modes N"
             : "no peak in the band falls to half power on both sides; widen the band");
  else if (s.modes > 0 && fit.modes.size() < s.modes)
    warn(std::to_string(s.modes) + " modes asked for, " + std::to_string(fit.modes.size()) +
         " found");
}

}  // namespace

void print_modes_summary(const FrfSet& set, const ModalFit& fit, const ModalSettings& s,
                         std::size_t asked_max_order, const std::filesystem::path& folder) {
  std::printf("modes: %s; %zu FRF%s, %s, %s to %s Hz (%zu lines)\n",
              s.method == ModalMethod::lscf
                  ? ("lscf, orders 2 to " + std::to_string(s.max_order)).c_str()
                  : "peak picking",
              set.labels.size(), set.labels.size() == 1 ? "" : "s",
              std::string(name_of(set.form)).c_str(), number_text(set.frequency_hz.front()).c_str(),
              number_text(set.frequency_hz.back()).c_str(), set.frequency_hz.size());
  if (set.sigma != 0.0)
    std::printf("exponential sigma %s 1/s (%s) taken out of every pole's decay rate\n",
                g(set.sigma, 6).c_str(),
                set.sigma_from_option ? "--sigma" : "from the input's header");
  print_warnings(set, fit, s, asked_max_order);
  if (!fit.modes.empty()) {
    std::printf("%-5s %12s %10s %8s%s\n", "mode", "fn_Hz", "zeta", "zeta_%",
                s.method == ModalMethod::lscf ? "  orders held" : "");
    for (std::size_t r = 0; r < fit.modes.size(); ++r) {
      const FittedMode& m = fit.modes[r];
      std::printf("%-5zu %12s %10s %8s", r + 1, g(m.mode.fn_hz, 7).c_str(),
                  g(m.mode.zeta, 5).c_str(), g(100.0 * m.mode.zeta, 4).c_str());
      if (s.method == ModalMethod::lscf) std::printf("  %zu", m.column);
      std::printf("\n");
    }
  }
  std::printf("fit error:");
  for (std::size_t o = 0; o < set.labels.size(); ++o)
    std::printf("%s %s %s %%", o == 0 ? "" : ",", set.labels[o].c_str(),
                g(fit.residues.error_percent[o], 3).c_str());
  std::printf("\nresults in %s\n", folder.c_str());
}

}  // namespace vibfrf::lab
