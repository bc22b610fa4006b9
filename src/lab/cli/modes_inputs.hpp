// From `modes`' command line to the FRFs it fits: every input read into FRF records, checked
// together (the same lines, one form, one σ), and cut to the band.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lab/cli/modes_command.hpp"
#include "lab/estimate/forms.hpp"
#include "lab/io/frf_records.hpp"
#include "lab/modal/stabilisation.hpp"

namespace vibfrf::lab {

// The FRFs of a run on the lines of the band.
struct FrfSet {
  std::vector<std::string> labels;   // one per FRF, unique
  std::vector<std::string> sources;  // one per FRF
  std::vector<std::string> files;    // the inputs, in the order given
  Form form = Form::accelerance;
  bool form_stated = false;  // by the inputs, rather than by default or --form
  double sigma = 0;
  bool sigma_from_option = false;
  std::vector<double> frequency_hz;          // the band's lines, each finite in every FRF
  std::vector<std::vector<Complex>> values;  // [frf][line]
  Band band;                                 // as asked (every line above 0 Hz by default)
  std::size_t left_out = 0;                  // lines in the band with a value nan or inf
};

// The fewest lines in the band that a fit is made from.
inline constexpr std::size_t fewest_lines = 8;

// "20:500" into {20, 500}: two finite numbers, 0 <= FMIN < FMAX; nothing when the text is not that.
std::optional<Band> parse_band(std::string_view text);

// The FRF records of one file, by its kind (today: FRF tables). Throws an input Failure.
std::vector<FrfRecord> read_frf_file(const std::filesystem::path& file);

// Reads every input the options name and makes the set. Throws an input Failure naming the file
// and the reason when an input cannot be read, when inputs differ in their lines, form or σ, or
// when the band holds fewer than `fewest_lines` usable lines.
FrfSet read_frf_set(const ModesOptions& options);

}  // namespace vibfrf::lab
