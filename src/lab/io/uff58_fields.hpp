// The fields of dataset 58's text lines, read as exports really write them: fixed columns where
// the layout says so, numbers separated by blanks or touching (a sign starts the next one),
// Fortran's D exponents and its three-digit exponents without a letter ("0.123456-100").
// Internals of the dataset 58 reader, tested through it.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lab/io/uff58.hpp"

namespace vibfrf::lab::uff58_detail {

constexpr bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view text);

// "    -1", the line that opens and closes every dataset (blanks around it allowed).
bool is_delimiter(std::string_view line);

// One number at the start of `text` (no blank first): the characters it takes, with `value` set,
// or 0 when no number starts there.
std::size_t scan_fortran_number(std::string_view text, double& value);

// Every number of a data line, appended to `out`. False when a field is no number; `bad` is
// then that field. `ahead` is the text from the line's start to the end of the file, or the line
// itself: the scanner reads fastest with room ahead, and no number runs past a line end.
bool line_numbers(std::string_view line, std::vector<double>& out, std::string_view& bad,
                  std::string_view ahead = {});

// The numbers of a line cut into fields of the given widths, repeated from the left (for lines
// whose fields touch in ways a sign does not mark). False when a field is no number.
bool fixed_width_numbers(std::string_view line, std::span<const std::size_t> widths,
                         std::vector<double>& out);

// Record 6: the function and the measurement point. False when it cannot be read.
bool read_dof_record(std::string_view line, Uff58Record& record);

// Record 7: the data's form. The ordinate type and the spacing are returned as written, for the
// caller to check; false when the line does not hold three whole numbers and then the abscissa's
// minimum and increment (or blanks).
struct DataForm {
  long long ordinate_type = 0;
  long long points = 0;
  long long spacing = 0;
  double minimum = 0;
  double increment = 0;
  double z_value = 0;
};
bool read_form_record(std::string_view line, DataForm& form);

// Records 8 to 11. False when the four whole numbers cannot be read.
bool read_axis_record(std::string_view line, UffAxis& axis);

// The binary marker line after the dataset number ("58b     1     2          11        4096 ...").
struct BinaryMarker {
  long long byte_order = 0;    // 1 little-endian, 2 big-endian
  long long float_format = 0;  // 2 IEEE 754
  long long ascii_lines = 0;   // 11 for dataset 58
  long long bytes = 0;         // the binary data that follows the ASCII lines
};
bool read_binary_marker(std::string_view after_b, BinaryMarker& marker);

}  // namespace vibfrf::lab::uff58_detail
