// The result tables of `average`, written into the output folder (committed by the caller).
#pragma once

#include "lab/cli/average_inputs.hpp"
#include "lab/estimate/average.hpp"
#include "lab/io/output_folder.hpp"

namespace vibfrf::lab {

// H1.txt, H2.txt, Hv.txt, their _mp tables, coherence.txt, Gff.txt, Gxx.txt, Gfx.txt, hits.txt
// and hits_time.txt.
void write_average_results(OutputFolder& folder, const HitSet& set, const Average& result,
                           const AverageSettings& settings);

}  // namespace vibfrf::lab
