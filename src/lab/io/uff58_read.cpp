#include "lab/io/uff58_read.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "lab/failure.hpp"
#include "lab/io/uff58_fields.hpp"

namespace vibfrf::lab {
namespace {

using namespace uff58_detail;

// Walks the lines of the file: LF, CR LF and CR each end one. The position of the next LF is
// kept, so that a file of CR line ends is not searched to its end for every line.
class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : bytes_(bytes) {}

  bool next(std::string_view& line) {
    const std::size_t size = bytes_.size();
    if (pos_ >= size) return false;
    const char* const data = bytes_.data();
    if (!lf_known_ || next_lf_ < pos_) {
      const void* lf = std::memchr(data + pos_, '\n', size - pos_);
      next_lf_ = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) : size;
      lf_known_ = true;
    }
    const void* cr = std::memchr(data + pos_, '\r', next_lf_ - pos_);
    const std::size_t stop = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - data) : next_lf_;
    line = bytes_.substr(pos_, stop - pos_);
    ++line_;
    pos_ = stop == size ? size : stop + 1;
    if (stop < size && data[stop] == '\r' && pos_ < size && data[pos_] == '\n') ++pos_;
    return true;
  }
  // Moves over `count` bytes of binary data from where the next line would begin.
  void skip_bytes(std::size_t count) {
    const char* const begin = bytes_.data() + pos_;
    line_ += static_cast<std::size_t>(std::count(begin, begin + count, '\n'));
    pos_ += count;
  }
  std::size_t line() const { return line_; }  // the number of the line last returned
  const char* bytes_at_offset() const { return bytes_.data() + pos_; }
  std::size_t offset() const { return pos_; }
  std::size_t remaining() const { return bytes_.size() - pos_; }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
  std::size_t line_ = 0;
  std::size_t next_lf_ = 0;
  bool lf_known_ = false;
};

template <class T>
T load(const char* p, bool swap) {
  using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
  Bits bits;
  std::memcpy(&bits, p, sizeof bits);
  if (swap) {
    if constexpr (sizeof(T) == 4) bits = __builtin_bswap32(bits);
    else bits = __builtin_bswap64(bits);
  }
  return std::bit_cast<T>(bits);
}

class Reader {
 public:
  Reader(std::string_view bytes, const std::filesystem::path& file) : cursor_(bytes), file_(file) {}

  Uff58File read_all() {
    std::string_view line;
    while (cursor_.next(line)) {
      if (trimmed(line).empty()) continue;
      if (!is_delimiter(line))
        fail_at(cursor_.line(), quoted(line) + " where a dataset should open with '    -1'" +
                                    (result_.records.empty() && result_.other_datasets == 0
                                         ? " (is this a universal file?)"
                                         : " (is the previous dataset's closing '    -1' missing?)"));
      dataset(cursor_.line());
    }
    if (result_.records.empty())
      throw input_error(file_.string(),
                        "holds no dataset 58 (function at nodal DOF)" +
                            (result_.other_datasets > 0
                                 ? " among its " + std::to_string(result_.other_datasets) + " datasets"
                                 : std::string()));
    return std::move(result_);
  }

 private:
  [[noreturn]] void fail_at(std::size_t line, const std::string& reason) const {
    throw input_error(at_line(file_, line), reason);
  }
  [[noreturn]] void fail(std::size_t line, const std::string& reason) const {
    throw input_error(file_.string() + ", record " + std::to_string(record_number()) + ", line " +
                          std::to_string(line),
                      reason);
  }
  std::size_t record_number() const { return result_.records.size() + 1; }

  // From the line after an opening "-1": the dataset's number line, then the dataset.
  void dataset(std::size_t open_line) {
    std::string_view id;
    for (;;) {
      if (!cursor_.next(id)) return;  // a lone "-1" at the end of the file opens nothing
      if (is_delimiter(id)) open_line = cursor_.line();  // "-1" twice: the second opens
      else if (!trimmed(id).empty()) break;
    }
    const std::string_view text = trimmed(id);
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (digits == 0 || digits > 9)
      fail_at(cursor_.line(), quoted(id) + " where a dataset number should follow '    -1'");
    const long number = std::stol(std::string(text.substr(0, digits)));
    const bool binary = digits < text.size() && (text[digits] == 'b' || text[digits] == 'B');
    const std::string_view marker_text = binary ? text.substr(digits + 1) : std::string_view();
    if (number == 58) {
      record(open_line, binary, marker_text);
    } else {
      skip_dataset(number, open_line, binary, marker_text);
      ++result_.other_datasets;
    }
  }

  void record(std::size_t open_line, bool binary, std::string_view marker_text) {
    Uff58Record r;
    r.line = open_line;
    r.binary = binary;
    BinaryMarker marker;
    if (binary) {
      if (!read_binary_marker(marker_text, marker))
        fail(cursor_.line(), "the 58b line does not hold the byte order, float format, line "
                             "count and byte count");
      if (marker.byte_order != 1 && marker.byte_order != 2)
        fail(cursor_.line(), "byte order " + std::to_string(marker.byte_order) +
                                 " is neither 1 (little-endian) nor 2 (big-endian)");
      if (marker.float_format != 2)
        fail(cursor_.line(), "float format " + std::to_string(marker.float_format) +
                                 " cannot be read; only 2, IEEE 754, can");
      if (marker.ascii_lines != 11)
        fail(cursor_.line(), "declares " + std::to_string(marker.ascii_lines) +
                                 " ASCII header lines; dataset 58b has 11");
      if (marker.bytes < 0) fail(cursor_.line(), "its byte count is negative");
    }
    std::array<std::string_view, 11> header;
    std::array<std::size_t, 11> header_line{};
    for (std::size_t k = 0; k < header.size(); ++k) {
      if (!cursor_.next(header[k]))
        fail(cursor_.line(), "the file ends inside the record's header");
      header_line[k] = cursor_.line();
      if (is_delimiter(header[k]))
        fail(cursor_.line(), "the record closes after " + std::to_string(k) +
                                 " of its 11 header lines");
    }
    for (std::size_t k = 0; k < 5; ++k) {
      const std::string_view id = header[k].substr(0, 80);
      std::size_t end = id.size();
      while (end > 0 && is_blank(id[end - 1])) --end;
      r.id_lines[k] = end == 0 ? std::string("NONE") : std::string(id.substr(0, end));
    }
    if (!read_dof_record(header[5], r))
      fail(header_line[5], "record 6 (function type, ids, response and reference node and "
                           "direction) cannot be read from " + quoted(header[5]));
    DataForm form;
    if (!read_form_record(header[6], form))
      fail(header_line[6], "record 7 (ordinate type, point count, spacing, abscissa minimum and "
                           "increment) cannot be read from " + quoted(header[6]));
    if (!is_known_ordinate_type(static_cast<int>(std::clamp<long long>(form.ordinate_type, -1, 99))))
      fail(header_line[6], "ordinate type " + std::to_string(form.ordinate_type) +
                               " is none of 2, 4, 5, 6 (real or complex, single or double)");
    if (form.spacing != 0 && form.spacing != 1)
      fail(header_line[6], "abscissa spacing " + std::to_string(form.spacing) +
                               " is neither 0 (uneven) nor 1 (even)");
    if (form.points < 0 || form.points > (1LL << 40))
      fail(header_line[6], "point count " + std::to_string(form.points) + " is out of range");
    r.ordinate_type = static_cast<int>(form.ordinate_type);
    r.declared_points = static_cast<std::size_t>(form.points);
    r.even = form.spacing == 1;
    r.abscissa_min = form.minimum;
    r.abscissa_increment = form.increment;
    r.z_value = form.z_value;
    UffAxis* axes[] = {&r.abscissa, &r.ordinate, &r.denominator, &r.z_axis};
    for (std::size_t k = 0; k < 4; ++k)
      if (!read_axis_record(header[7 + k], *axes[k]))
        fail(header_line[7 + k], "record " + std::to_string(8 + k) +
                                     " (data type, unit exponents and labels of an axis) cannot "
                                     "be read from " + quoted(header[7 + k]));
    if (binary)
      binary_values(r, static_cast<std::size_t>(marker.bytes), marker.byte_order == 2);
    else
      ascii_values(r);
    result_.records.push_back(std::move(r));
  }

  void short_record_warning(const Uff58Record& r, std::size_t line, const std::string& how) {
    result_.warnings.push_back(file_.string() + ", record " + std::to_string(record_number()) +
                               ", line " + std::to_string(line) + ": " + how + " " +
                               std::to_string(r.points()) + " of the " +
                               std::to_string(r.declared_points) +
                               " points it declares; read as far as it goes");
  }

  void ascii_values(Uff58Record& r) {
    const bool complex = r.is_complex();
    const std::size_t per_point = (complex ? 2 : 1) + (r.even ? 0 : 1);
    const std::size_t wanted = r.declared_points * per_point;
    const std::size_t room = std::min(r.declared_points, cursor_.remaining() / (2 * per_point) + 1);
    r.re.reserve(room);
    if (complex) r.im.reserve(room);
    if (!r.even) r.x.reserve(room);
    // Widths for lines whose fields touch without a sign between them.
    static constexpr std::array<std::size_t, 1> single = {13}, dual = {20};
    static constexpr std::array<std::size_t, 2> real_uneven = {13, 20};
    static constexpr std::array<std::size_t, 3> complex_uneven = {13, 20, 20};
    std::span<const std::size_t> widths = single;
    if (is_double_ordinate(r.ordinate_type))
      widths = r.even ? std::span<const std::size_t>(dual)
                      : complex ? std::span<const std::size_t>(complex_uneven)
                                : std::span<const std::size_t>(real_uneven);

    std::vector<double> values;
    std::size_t got = 0;
    std::string_view line;
    while (got < wanted) {
      if (!cursor_.next(line))
        fail(cursor_.line(), "the file ends inside the record, after " + std::to_string(got) +
                                 " of its " + std::to_string(wanted) + " values");
      if (is_delimiter(line)) {
        trim_to_whole_points(r);
        short_record_warning(r, cursor_.line(), "closes after");
        return;
      }
      values.clear();
      std::string_view bad;
      if (!line_numbers(line, values, bad)) {
        values.clear();
        if (!fixed_width_numbers(line, widths, values))
          fail(cursor_.line(), quoted(bad) + " is not a number");
      }
      for (const double v : values) {
        if (got == wanted) break;  // padding after the last value
        const std::size_t part = got % per_point;
        if (!r.even && part == 0) r.x.push_back(v);
        else if (part == per_point - 1 && complex) r.im.push_back(v);
        else r.re.push_back(v);
        ++got;
      }
    }
    // Padding lines, up to the closing "-1".
    while (cursor_.next(line))
      if (is_delimiter(line)) return;
    fail(cursor_.line(), "the file ends inside the record: no closing '    -1' after its values");
  }

  // A record cut short may end inside a point: only whole points are kept.
  static void trim_to_whole_points(Uff58Record& r) {
    std::size_t n = r.re.size();
    if (r.is_complex()) n = std::min(n, r.im.size());
    if (!r.even) n = std::min(n, r.x.size());
    r.re.resize(n);
    if (r.is_complex()) r.im.resize(n);
    if (!r.even) r.x.resize(n);
  }

  void binary_values(Uff58Record& r, std::size_t bytes, bool big_endian) {
    const std::size_t start_line = cursor_.line();
    if (bytes > cursor_.remaining())
      fail(start_line, "its byte count, " + std::to_string(bytes) +
                           ", runs past the end of the file (" + std::to_string(cursor_.remaining()) +
                           " bytes follow the header)");
    const bool swap = big_endian != (std::endian::native == std::endian::big);
    const bool complex = r.is_complex();
    const std::size_t parts = complex ? 2 : 1;
    const std::size_t y_size = is_double_ordinate(r.ordinate_type) ? 8 : 4;
    // The abscissa is single precision by the layout; some writers store doubles. The byte count
    // tells which: exactly the single-precision size, or at least the double-precision one.
    std::size_t x_size = 0;
    if (!r.even) {
      x_size = 4;
      const std::size_t n = r.declared_points;
      if (y_size == 8 && bytes != n * (4 + 8 * parts) && bytes >= n * (8 + 8 * parts)) x_size = 8;
    }
    const std::size_t point_size = x_size + y_size * parts;
    const std::size_t points = std::min(r.declared_points, bytes / point_size);
    const char* p = cursor_.bytes_at_offset();
    r.re.resize(points);
    if (complex) r.im.resize(points);
    if (!r.even) r.x.resize(points);
    const auto value = [&](std::size_t size) {
      const double v = size == 8 ? load<double>(p, swap) : static_cast<double>(load<float>(p, swap));
      p += size;
      return v;
    };
    for (std::size_t k = 0; k < points; ++k) {
      if (x_size != 0) r.x[k] = value(x_size);
      r.re[k] = value(y_size);
      if (complex) r.im[k] = value(y_size);
    }
    if (points < r.declared_points)
      short_record_warning(r, start_line, "its " + std::to_string(bytes) + " data bytes hold");
    cursor_.skip_bytes(bytes);
    if (!closes_after_binary())
      fail(cursor_.line(), "its " + std::to_string(bytes) +
                               " bytes of binary data are not followed by '    -1' (is the byte "
                               "count right?)");
  }

  // After binary data: "    -1", on the same line or after a line end.
  bool closes_after_binary() {
    std::string_view line;
    while (cursor_.next(line)) {
      if (trimmed(line).empty()) continue;
      return is_delimiter(line);
    }
    return false;
  }

  void skip_dataset(long number, std::size_t open_line, bool binary, std::string_view marker_text) {
    const std::string which = "dataset " + std::to_string(number) + " (from line " +
                              std::to_string(open_line) + ")";
    std::string_view line;
    BinaryMarker marker;
    if (binary && read_binary_marker(marker_text, marker) && marker.ascii_lines >= 0 &&
        marker.bytes >= 0) {
      for (long long k = 0; k < marker.ascii_lines; ++k) {
        if (!cursor_.next(line)) fail_at(cursor_.line(), "the file ends inside " + which);
        if (is_delimiter(line)) return;
      }
      if (static_cast<unsigned long long>(marker.bytes) > cursor_.remaining())
        fail_at(cursor_.line(), which + ": its byte count runs past the end of the file");
      cursor_.skip_bytes(static_cast<std::size_t>(marker.bytes));
      if (!closes_after_binary())
        fail_at(cursor_.line(), which + ": its binary data is not followed by '    -1'");
      return;
    }
    while (cursor_.next(line))
      if (is_delimiter(line)) return;
    fail_at(cursor_.line(), "the file ends inside " + which + ": no closing '    -1'");
  }

  Cursor cursor_;
  const std::filesystem::path& file_;
  Uff58File result_;
};

}  // namespace

Uff58File parse_uff58(std::string_view bytes, const std::filesystem::path& file) {
  return Reader(bytes, file).read_all();
}

}  // namespace vibfrf::lab
