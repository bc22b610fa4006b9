// FRFs from the records of a universal file: every dataset 58 record of function type 4.
#pragma once

#include <filesystem>
#include <vector>

#include "lab/io/frf_records.hpp"
#include "lab/io/uff58_read.hpp"

namespace vibfrf::lab {

// One FrfRecord per FRF record, in the file's order: the form from the ordinate's data type over
// an excitation force (acceleration 12: accelerance, velocity 11: mobility, displacement 8:
// receptance; unstated otherwise), σ from ID line 4's "exponential sigma=S" (unstated without
// it), the label from the response point ("2:+Z"). Records of other function types (the
// coherence beside the FRFs) are passed over. Throws an input Failure naming the file when it
// holds no FRF.
std::vector<FrfRecord> uff_frf_records(const Uff58File& uff, const std::filesystem::path& file);

}  // namespace vibfrf::lab
