// The result tables of `modes`, written into the output folder (committed by the caller), and
// what it tells on the console.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "lab/cli/modes_inputs.hpp"
#include "lab/io/output_folder.hpp"
#include "lab/modal/modal_fit.hpp"

namespace vibfrf::lab {

// modes.txt, synthesis.txt, stabilisation.txt (lscf) and mac.txt (three or more FRFs). Returns
// the names of the tables a run of this kind does not write, whose earlier copies would
// otherwise sit beside this run's results.
std::vector<std::string> write_modes_results(OutputFolder& folder, const FrfSet& set,
                                             const ModalFit& fit, const ModalSettings& settings);

// The modes, each FRF's fit error, and warnings on standard error.
void print_modes_summary(const FrfSet& set, const ModalFit& fit, const ModalSettings& settings,
                         std::size_t asked_max_order, const std::filesystem::path& folder);

}  // namespace vibfrf::lab
