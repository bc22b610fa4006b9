// frf.uff: the FRFs of `average` for modal software, as dataset 58 records.
#pragma once

#include <string>

#include "lab/cli/average_inputs.hpp"
#include "lab/estimate/average.hpp"
#include "lab/io/output_folder.hpp"
#include "lab/io/uff58.hpp"

namespace vibfrf::lab {

// "17-MAR-26 14:05:09", the date and time of ID line 3, local time.
std::string uff_date_now();

// The axis of an FRF's ordinate numerator: acceleration (12), velocity (11) or displacement (8)
// for accelerance, mobility and receptance.
UffAxis numerator_axis(Form form);

// The other axes of the FRF and coherence records written here: the frequency abscissa (18) in
// Hz, the FRF's denominator, the force (13) in N, and the coherence's ordinate (general, 0).
UffAxis frequency_axis();
UffAxis force_axis();
UffAxis coherence_axis();

// H1 of every response (function type 4, complex double, over the force, 13), then the coherence
// of every response (function type 6, real double); frequency abscissa (18) from 0 by df; the
// points of set; σ of the exponential window in ID line 4 as "exponential sigma=12.5". ASCII.
void write_frf_uff(OutputFolder& folder, const HitSet& set, const Average& result,
                   const AverageSettings& settings);

}  // namespace vibfrf::lab
