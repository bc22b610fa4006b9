#include "lab/io/uff58_write.hpp"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace vibfrf::lab {
namespace {

void append_int(std::string& out, long long value, std::size_t width) {
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  const auto length = static_cast<std::size_t>(end - text);
  if (length < width) out.append(width - length, ' ');
  out.append(text, length);
}

// Text as its field holds it: line ends and other control characters become blanks, so that a
// field cannot break the record's lines; cut to the field; "NONE" when blank. Names and labels
// lose their blanks around them, as the reader trims them; ID lines keep those in front.
std::string field_text(std::string_view text, std::size_t width, bool keep_leading_blanks) {
  std::string field(text.substr(0, width));
  for (char& c : field)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string::npos) return "NONE";
  field.erase(field.find_last_not_of(' ') + 1);
  if (!keep_leading_blanks) field.erase(0, first);
  return field;
}

void append_text(std::string& out, std::string_view text, std::size_t width) {
  const std::string field = field_text(text, width, false);
  out += field;
  out.append(width - field.size(), ' ');
}

// Ew.d as C writes it: one digit before the point, d after, an exponent of at least two digits
// ("  1.23457E+00"), right-aligned in w columns.
void append_e(std::string& out, double value, std::size_t width, int digits) {
  char text[48];
  const auto end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, digits).ptr;
  const auto length = static_cast<std::size_t>(end - text);
  for (char* c = text; c != end; ++c)
    if (*c == 'e') *c = 'E';
  if (length < width) out.append(width - length, ' ');
  out.append(text, length);
}

double as_single(double value) { return static_cast<double>(static_cast<float>(value)); }

void append_axis(std::string& out, const UffAxis& axis) {
  append_int(out, axis.data_type, 10);
  append_int(out, axis.length_exponent, 5);
  append_int(out, axis.force_exponent, 5);
  append_int(out, axis.temperature_exponent, 5);
  out += ' ';
  append_text(out, axis.label, 20);
  out += ' ';
  append_text(out, axis.units, 20);
  out += '\n';
}

template <class T>
void append_binary(std::string& out, T value, bool big_endian) {
  using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
  Bits bits = std::bit_cast<Bits>(value);
  if (big_endian != (std::endian::native == std::endian::big)) {
    if constexpr (sizeof(T) == 4)
      bits = __builtin_bswap32(bits);
    else
      bits = __builtin_bswap64(bits);
  }
  char bytes[sizeof bits];
  std::memcpy(bytes, &bits, sizeof bits);
  out.append(bytes, sizeof bytes);
}

// The values in the ASCII layout: 6E13.5 in single precision; in double, 4E20.12 (even),
// 2(E13.5,E20.12) (real, uneven) or E13.5,2E20.12 (complex, uneven); the abscissa always E13.5.
void append_ascii_values(std::string& out, const Uff58Record& r) {
  const bool complex = r.is_complex();
  const bool dual = is_double_ordinate(r.ordinate_type);
  const std::size_t per_line = !dual ? 6 : r.even ? 4 : complex ? 3 : 4;
  const std::size_t width = dual ? 20 : 13;
  const int digits = dual ? 12 : 5;
  const auto y = [&](double v) { return dual ? v : as_single(v); };
  std::size_t on_line = 0;
  const auto field = [&](double v, std::size_t w, int d) {
    append_e(out, v, w, d);
    if (++on_line == per_line) {
      out += '\n';
      on_line = 0;
    }
  };
  out.reserve(out.size() + r.points() * (complex ? 2 : 1) * (width + 1));
  for (std::size_t k = 0; k < r.points(); ++k) {
    if (!r.even) field(as_single(r.x[k]), 13, 5);
    field(y(r.re[k]), width, digits);
    if (complex) field(y(r.im[k]), width, digits);
  }
  if (on_line > 0) out += '\n';
}

void append_binary_values(std::string& out, const Uff58Record& r, bool big_endian) {
  const bool complex = r.is_complex();
  const bool dual = is_double_ordinate(r.ordinate_type);
  const auto y = [&](double v) {
    if (dual)
      append_binary(out, v, big_endian);
    else
      append_binary(out, static_cast<float>(v), big_endian);
  };
  for (std::size_t k = 0; k < r.points(); ++k) {
    if (!r.even) append_binary(out, static_cast<float>(r.x[k]), big_endian);
    y(r.re[k]);
    if (complex) y(r.im[k]);
  }
}

}  // namespace

void append_uff58(std::string& out, const Uff58Record& r, UffEncoding encoding) {
  const bool binary = encoding != UffEncoding::ascii;
  const bool big_endian = encoding == UffEncoding::binary_big_endian;
  out += "    -1\n";
  if (binary) {
    const std::size_t value_size = is_double_ordinate(r.ordinate_type) ? 8 : 4;
    const std::size_t point_size = (r.even ? 0 : 4) + value_size * (r.is_complex() ? 2 : 1);
    out += "    58b";
    append_int(out, big_endian ? 2 : 1, 6);
    append_int(out, 2, 6);    // IEEE 754
    append_int(out, 11, 12);  // ASCII lines
    append_int(out, static_cast<long long>(r.points() * point_size), 12);
    out += "     0     0           0           0\n";
  } else {
    out += "    58\n";
  }
  for (const std::string& id : r.id_lines) {
    const std::string line = field_text(id, 80, true);
    // A line of "-1" alone would close the record early.
    const bool closes = line.find_first_not_of(' ') == line.find("-1") &&
                        line.find_last_not_of(' ') == line.find("-1") + 1;
    out += closes ? "NONE" : line;
    out += '\n';
  }
  append_int(out, r.function_type, 5);
  append_int(out, r.function_id, 10);
  append_int(out, r.version, 5);
  append_int(out, r.load_case, 10);
  out += ' ';
  append_text(out, r.response_entity, 10);
  append_int(out, r.response.node, 10);
  append_int(out, r.response.direction, 4);
  out += ' ';
  append_text(out, r.reference_entity, 10);
  append_int(out, r.reference.node, 10);
  append_int(out, r.reference.direction, 4);
  out += '\n';
  append_int(out, r.ordinate_type, 10);
  append_int(out, static_cast<long long>(r.points()), 10);
  append_int(out, r.even ? 1 : 0, 10);
  append_e(out, r.abscissa_min, 13, 5);
  append_e(out, r.abscissa_increment, 13, 5);
  append_e(out, r.z_value, 13, 5);
  out += '\n';
  for (const UffAxis* axis : {&r.abscissa, &r.ordinate, &r.denominator, &r.z_axis})
    append_axis(out, *axis);
  if (binary)
    append_binary_values(out, r, big_endian);
  else
    append_ascii_values(out, r);
  out += "    -1\n";
}

std::string uff58_text(std::span<const Uff58Record> records, UffEncoding encoding) {
  std::string out;
  for (const Uff58Record& r : records) append_uff58(out, r, encoding);
  return out;
}

}  // namespace vibfrf::lab
