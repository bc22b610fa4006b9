// The time records of universal files (dataset 58, function type 1) as recordings: records whose
// ordinate is excitation force (specific data type 13) are the force; the others are responses,
// grouped by node and direction in the order they first appear. The k-th force record, over all
// the files in their order, goes with the k-th record of each response.
#pragma once

#include <filesystem>
#include <span>

#include "lab/io/recordings.hpp"

namespace vibfrf::lab {

// Throws an input Failure naming the file and record when a file cannot be read, when there is no
// force or no response record, when a response has not as many records as the force, when the
// force records name different points, or when the records of a hit differ in sample rate (0.1 %),
// length or start (half a step), are complex, or hold a sample that is not finite. The response
// labels are the points, "2:+Z"; Recordings::points holds the force's point, then theirs.
Recordings read_uff_files(std::span<const std::filesystem::path> files, Scales scales);

}  // namespace vibfrf::lab
