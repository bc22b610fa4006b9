#include "lab/io/uff58_fields.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "lab/io/number_syntax.hpp"
#include "textio/scan.hpp"

namespace vibfrf::lab::uff58_detail {
namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t digits_from(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && is_digit(text[end])) ++end;
  return end - at;
}

// Sign, digits and a point only: a mantissa that an exponent may follow.
bool is_plain_mantissa(std::string_view text) {
  bool point = false;
  for (const char c : text) {
    if (c == '.')
      point = true;
    else if (!is_digit(c) && c != '+' && c != '-')
      return false;
  }
  return point;
}

// `mantissa` with the exponent `exponent` (sign and digits), as one number; 0 when it is none.
std::size_t rescan(std::string_view mantissa, std::string_view exponent, std::size_t taken,
                   double& value) {
  std::string text(mantissa);
  text += 'E';
  text += exponent;
  double v = 0;
  if (textio::scan_number(text, v) != text.size()) return 0;
  value = v;
  return taken;
}

// A whole field as a whole number that fits `Int`; a blank field is 0, as Fortran reads it.
template <class Int>
bool whole_number(std::string_view field, Int& value) {
  field = trimmed(field);
  if (field.empty()) {
    value = 0;
    return true;
  }
  if (field.front() == '+') field.remove_prefix(1);
  long long v = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), v);
  if (error != std::errc() || end != field.data() + field.size()) return false;
  if (v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max()) return false;
  value = static_cast<Int>(v);
  return true;
}

// The field of `width` columns from `start`: what the line holds of it (short lines end early).
std::string_view column(std::string_view line, std::size_t start, std::size_t width) {
  if (start >= line.size()) return {};
  return line.substr(start, width);
}

// A text field as read: trimmed, at most `width` characters, "NONE" when blank.
std::string name_field(std::string_view field, std::size_t width) {
  field = trimmed(field.substr(0, width));
  return field.empty() ? std::string("NONE") : std::string(field);
}

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_blank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !is_blank(line[i])) ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

}  // namespace

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

bool is_delimiter(std::string_view line) { return trimmed(line) == "-1"; }

std::size_t scan_fortran_number(std::string_view text, double& value) {
  double v = 0;
  const std::size_t taken = textio::scan_number(text, v);
  if (taken == 0 || !is_complete_number(text.substr(0, taken))) return 0;
  value = v;
  if (taken == text.size()) return taken;
  const char next = text[taken];
  std::size_t at = taken + 1;
  if (next == 'D' || next == 'd') {  // 1.5D+03
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t digits = digits_from(text, at);
    if (digits == 0) return taken;
    const std::size_t end = at + digits;
    const std::size_t done =
        rescan(text.substr(0, taken), text.substr(taken + 1, end - taken - 1), end, value);
    return done == 0 ? taken : done;
  }
  // Fortran writes an exponent of three digits without its letter: 0.123456-100. A sign right
  // after a plain mantissa starts such an exponent unless a point or an exponent follows its
  // digits, which makes it the next number of a field that touches this one.
  if ((next == '+' || next == '-') && is_plain_mantissa(text.substr(0, taken))) {
    const std::size_t digits = digits_from(text, at);
    if (digits == 0) return taken;
    const std::size_t end = at + digits;
    if (end < text.size()) {
      const char after = text[end];
      if (after == '.' || after == 'E' || after == 'e' || after == 'D' || after == 'd')
        return taken;
    }
    double v = 0;
    const std::size_t done = rescan(text.substr(0, taken), text.substr(taken, end - taken), end, v);
    if (done != 0) value = v;
    return done == 0 ? taken : done;
  }
  return taken;
}

bool line_numbers(std::string_view line, std::vector<double>& out, std::string_view& bad,
                  std::string_view ahead) {
  if (ahead.data() != line.data() || ahead.size() < line.size()) ahead = line;
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i == line.size()) return true;
    double value = 0;
    std::size_t taken = scan_fortran_number(ahead.substr(i), value);
    if (i + taken > line.size()) taken = 0;  // cannot be: no number holds a line end
    const std::size_t after = i + taken;
    const bool ends_well =
        after == line.size() || is_blank(line[after]) || line[after] == '-' || line[after] == '+';
    if (taken == 0 || !ends_well) {
      std::size_t end = i;
      while (end < line.size() && !is_blank(line[end])) ++end;
      bad = line.substr(i, end - i);
      return false;
    }
    out.push_back(value);
    i = after;
  }
}

bool fixed_width_numbers(std::string_view line, std::span<const std::size_t> widths,
                         std::vector<double>& out) {
  std::size_t at = 0;
  for (std::size_t k = 0; at < line.size(); ++k) {
    const std::size_t width = widths[k % widths.size()];
    const std::string_view field = trimmed(line.substr(at, width));
    at += width;
    if (field.empty()) continue;
    double value = 0;
    if (scan_fortran_number(field, value) != field.size()) return false;
    out.push_back(value);
  }
  return true;
}

// Format(2(I5,I10),2(1X,10A1,I10,I4)); free-format lines of ten words are read too.
bool read_dof_record(std::string_view line, Uff58Record& r) {
  Uff58Record f;
  const bool fixed = whole_number(column(line, 0, 5), f.function_type) &&
                     whole_number(column(line, 5, 10), f.function_id) &&
                     whole_number(column(line, 15, 5), f.version) &&
                     whole_number(column(line, 20, 10), f.load_case) &&
                     whole_number(column(line, 41, 10), f.response.node) &&
                     whole_number(column(line, 51, 4), f.response.direction) &&
                     whole_number(column(line, 66, 10), f.reference.node) &&
                     whole_number(column(line, 76, 4), f.reference.direction) &&
                     trimmed(column(line, 80, 1000)).empty();
  if (fixed) {
    f.response_entity = name_field(column(line, 31, 10), 10);
    f.reference_entity = name_field(column(line, 56, 10), 10);
  } else {
    const std::vector<std::string_view> w = words(line);
    if (w.size() != 10 || !whole_number(w[0], f.function_type) ||
        !whole_number(w[1], f.function_id) || !whole_number(w[2], f.version) ||
        !whole_number(w[3], f.load_case) || !whole_number(w[5], f.response.node) ||
        !whole_number(w[6], f.response.direction) || !whole_number(w[8], f.reference.node) ||
        !whole_number(w[9], f.reference.direction))
      return false;
    f.response_entity = name_field(w[4], 10);
    f.reference_entity = name_field(w[7], 10);
  }
  r.function_type = f.function_type;
  r.function_id = f.function_id;
  r.version = f.version;
  r.load_case = f.load_case;
  r.response_entity = std::move(f.response_entity);
  r.response = f.response;
  r.reference_entity = std::move(f.reference_entity);
  r.reference = f.reference;
  return true;
}

// Format(3I10,3E13.5)
bool read_form_record(std::string_view line, DataForm& form) {
  std::vector<double> v;
  std::string_view bad;
  if (!line_numbers(line, v, bad)) {
    v.clear();
    constexpr std::array<std::size_t, 6> widths = {10, 10, 10, 13, 13, 13};
    if (!fixed_width_numbers(line.substr(0, std::min<std::size_t>(line.size(), 69)), widths, v))
      return false;
  }
  if (v.size() < 3 || v.size() > 6) return false;
  long long* whole[] = {&form.ordinate_type, &form.points, &form.spacing};
  for (std::size_t k = 0; k < 3; ++k) {
    if (!(std::abs(v[k]) < 9.0e15) || v[k] != std::floor(v[k])) return false;
    *whole[k] = static_cast<long long>(v[k]);
  }
  form.minimum = v.size() > 3 ? v[3] : 0.0;
  form.increment = v.size() > 4 ? v[4] : 0.0;
  form.z_value = v.size() > 5 ? v[5] : 0.0;
  return true;
}

// Format(I10,3I5,2(1X,20A1)); free-format lines of four numbers and up to two words too.
bool read_axis_record(std::string_view line, UffAxis& axis) {
  UffAxis a;
  const bool fixed = whole_number(column(line, 0, 10), a.data_type) &&
                     whole_number(column(line, 10, 5), a.length_exponent) &&
                     whole_number(column(line, 15, 5), a.force_exponent) &&
                     whole_number(column(line, 20, 5), a.temperature_exponent);
  if (fixed) {
    a.label = name_field(column(line, 26, 20), 20);
    a.units = name_field(column(line, 47, 20), 20);
  } else {
    const std::vector<std::string_view> w = words(line);
    if (w.size() < 4 || w.size() > 6 || !whole_number(w[0], a.data_type) ||
        !whole_number(w[1], a.length_exponent) || !whole_number(w[2], a.force_exponent) ||
        !whole_number(w[3], a.temperature_exponent))
      return false;
    a.label = name_field(w.size() > 4 ? w[4] : std::string_view(), 20);
    a.units = name_field(w.size() > 5 ? w[5] : std::string_view(), 20);
  }
  axis = std::move(a);
  return true;
}

// Format(I6,1A1,I6,I6,I12,I12,I6,I6,I12,I12), read from field 3 on.
bool read_binary_marker(std::string_view after_b, BinaryMarker& marker) {
  const std::vector<std::string_view> w = words(after_b);
  if (w.size() < 4) return false;
  return whole_number(w[0], marker.byte_order) && whole_number(w[1], marker.float_format) &&
         whole_number(w[2], marker.ascii_lines) && whole_number(w[3], marker.bytes);
}

}  // namespace vibfrf::lab::uff58_detail
