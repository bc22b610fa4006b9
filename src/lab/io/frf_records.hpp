// FRFs as `modes` reads them, whatever file they come from: the lines, the complex values, the
// form and the exponential window's σ when the file states them, and a label. Each reader of FRF
// files (the tables below; dataset 58 records of function type 4) makes these, and the command
// checks them together.
#pragma once

#include <complex>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lab/estimate/forms.hpp"

namespace vibfrf::lab {

using Complex = std::complex<double>;

struct FrfRecord {
  std::string label;                 // the response's label, free of blanks and commas
  std::string source;                // the file (and where in it), for messages
  std::optional<Form> form;          // as the file states it
  std::optional<double> sigma;       // the exponential window's added decay rate, 1/s, as stated
  std::vector<double> frequency_hz;  // increasing, finite
  std::vector<Complex> values;       // one per line; nan where the file has nan
};

// An FRF table: the results of `average` (H1.txt, H2.txt, Hv.txt), whose '#' header lines give
// the form, σ and the responses' labels, or any table of f, re, im[, re, im…] columns without
// them (form and σ then unstated, labels from the file's name). Fields are separated by blanks,
// tabs, commas or semicolons; a line of column names before the numbers is skipped. Every line
// must hold the same number of fields; the frequencies must be finite and increase; the values
// may be nan or inf (lines a form divides by 0 Hz). One record per re, im pair. Throws an input
// Failure naming the file, the line and the reason.
std::vector<FrfRecord> parse_frf_table(std::string_view bytes, const std::filesystem::path& file);

// The form named `name` ("accelerance", "mobility", "receptance"), or nothing.
std::optional<Form> form_named(std::string_view name);

}  // namespace vibfrf::lab
