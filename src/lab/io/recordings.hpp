// The inputs of `average` read into recordings: one per hit (or, cut later, one long recording
// with several impacts), every channel scaled into SI units, every file checked once here.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "lab/io/dof.hpp"

namespace vibfrf::lab {

// One input's channels, sampled together.
struct Recording {
  std::string source;  // the file(s) it came from, for messages and the hits table
  double fs = 0;       // from the time column
  double start_s = 0;  // the time of the first sample
  std::vector<double> force;
  std::vector<std::vector<double>> responses;
};

struct Recordings {
  std::vector<Recording> list;
  std::vector<std::string> response_labels;  // one per response, free of blanks and commas
  // Where the force (first) and each response were measured, when the inputs say (universal
  // files); empty when they do not.
  std::vector<Dof> points;
  std::vector<std::string> warnings;  // what was read with a doubt, for standard error
};

// Sensor sensitivities: every sample is multiplied by its channel's scale on reading.
struct Scales {
  double force = 1.0;
  double response = 1.0;
};

// vibfrf's format, the k-th force file with the k-th response file (as many of each). The two
// files of a hit must agree in sample rate (0.1 %), length and start (half a step).
Recordings read_pair_files(std::span<const std::filesystem::path> force_files,
                           std::span<const std::filesystem::path> response_files, Scales scales);

// Delimited tables, one per hit; `columns` (1-based) are time, force, then the responses.
Recordings read_table_files(std::span<const std::filesystem::path> files,
                            std::span<const std::size_t> columns, Scales scales);

// A label for a column heading or a header line: blanks, tabs and commas become '_'; an empty
// one becomes `fallback`.
std::string clean_label(std::string_view label, std::string_view fallback);

}  // namespace vibfrf::lab
