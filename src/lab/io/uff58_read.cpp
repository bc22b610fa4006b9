#include "lab/io/uff58_read.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <optional>

#include "lab/failure.hpp"
#include "lab/io/line_cursor.hpp"
#include "lab/io/quoted.hpp"
#include "lab/io/uff58_fields.hpp"
#include "lab/io/uff58_values.hpp"
#include "lab/parallel.hpp"

namespace vibfrf::lab {
namespace {

using namespace uff58_detail;

// A dataset 58 record as the walk through the file leaves it: its header read, its binary
// values too, its ASCII values found but not yet read.
struct Pending {
  Uff58Record record;
  AsciiSpan span;  // empty for 58b
  bool binary_short = false;
  std::size_t binary_line = 0;
  std::string binary_how;
};

// The ASCII values of every pending record. With much to read, on as many threads as the machine
// has cores (at most four), each taking the next record left: every record is read by one thread
// alone, so that what it finds is the same as one thread would find.
std::vector<std::optional<ValueProblem>> read_ascii_values_of(std::vector<Pending>& pending) {
  std::vector<std::optional<ValueProblem>> problems(pending.size());
  std::size_t ascii_bytes = 0;
  for (const Pending& p : pending) ascii_bytes += p.span.text.size();
  constexpr std::size_t enough_for_threads = 16u << 20;
  for_each_index(
      pending.size(),
      [&](std::size_t k) {
        if (!pending[k].record.binary)
          problems[k] = read_ascii_values(pending[k].record, pending[k].span);
      },
      ascii_bytes < enough_for_threads ? 1 : 4);
  return problems;
}

class Reader {
 public:
  Reader(std::string_view bytes, const std::filesystem::path& file)
      : bytes_(bytes), cursor_(bytes), file_(file) {}

  // The datasets in the file's order: the headers and binary values of dataset 58 records read,
  // the ASCII values only found. Throws at the first thing that cannot be read.
  void walk() {
    std::string_view line;
    while (cursor_.next(line)) {
      if (trimmed(line).empty()) continue;
      if (!is_delimiter(line))
        fail_at(cursor_.line(),
                quoted(line) + " where a dataset should open with '    -1'" +
                    (pending_.empty() && other_datasets_ == 0
                         ? " (is this a universal file?)"
                         : " (is the previous dataset's closing '    -1' missing?)"));
      dataset(cursor_.line());
    }
  }

  // Reads what walk() found: the ASCII values of every record (of several at once when there is
  // much to read), then the file as read. Throws the failure of the first record at fault, or
  // `walked`, what stopped the walk after the records before it.
  Uff58File finish(std::exception_ptr walked) {
    const std::vector<std::optional<ValueProblem>> problems = read_ascii_values_of(pending_);
    Uff58File result;
    result.other_datasets = other_datasets_;
    for (std::size_t k = 0; k < pending_.size(); ++k) {
      Pending& p = pending_[k];
      if (problems[k] && problems[k]->is_error)
        fail_in(k + 1, problems[k]->line, problems[k]->reason);
      if (problems[k])
        short_record_warning(result, p.record, k + 1, p.span.last_line, "closes after");
      if (p.binary_short)
        short_record_warning(result, p.record, k + 1, p.binary_line, p.binary_how);
      result.records.push_back(std::move(p.record));
    }
    if (walked) std::rethrow_exception(walked);
    if (result.records.empty())
      throw input_error(
          file_.string(),
          "holds no dataset 58 (function at nodal DOF)" +
              (other_datasets_ > 0 ? " among its " + std::to_string(other_datasets_) + " datasets"
                                   : std::string()));
    return result;
  }

 private:
  [[noreturn]] void fail_at(std::size_t line, const std::string& reason) const {
    throw input_error(at_line(file_, line), reason);
  }
  [[noreturn]] void fail_in(std::size_t record, std::size_t line, const std::string& reason) const {
    throw input_error(
        file_.string() + ", record " + std::to_string(record) + ", line " + std::to_string(line),
        reason);
  }
  [[noreturn]] void fail(std::size_t line, const std::string& reason) const {
    fail_in(pending_.size() + 1, line, reason);
  }

  // From the line after an opening "-1": the dataset's number line, then the dataset.
  void dataset(std::size_t open_line) {
    std::string_view id;
    for (;;) {
      if (!cursor_.next(id)) return;  // a lone "-1" at the end of the file opens nothing
      if (is_delimiter(id))
        open_line = cursor_.line();  // "-1" twice: the second opens
      else if (!trimmed(id).empty())
        break;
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
      ++other_datasets_;
    }
  }

  void record(std::size_t open_line, bool binary, std::string_view marker_text) {
    Pending pending;
    Uff58Record& r = pending.record;
    r.line = open_line;
    r.binary = binary;
    BinaryMarker marker;
    if (binary) {
      if (!read_binary_marker(marker_text, marker))
        fail(cursor_.line(),
             "the 58b line does not hold the byte order, float format, line "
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
        fail(cursor_.line(),
             "the record closes after " + std::to_string(k) + " of its 11 header lines");
    }
    for (std::size_t k = 0; k < 5; ++k) {
      const std::string_view id = header[k].substr(0, 80);
      std::size_t end = id.size();
      while (end > 0 && is_blank(id[end - 1])) --end;
      r.id_lines[k] = end == 0 ? std::string("NONE") : std::string(id.substr(0, end));
    }
    if (!read_dof_record(header[5], r))
      fail(header_line[5],
           "record 6 (function type, ids, response and reference node and "
           "direction) cannot be read from " +
               quoted(header[5]));
    DataForm form;
    if (!read_form_record(header[6], form))
      fail(header_line[6],
           "record 7 (ordinate type, point count, spacing, abscissa minimum and "
           "increment) cannot be read from " +
               quoted(header[6]));
    if (!is_known_ordinate_type(
            static_cast<int>(std::clamp<long long>(form.ordinate_type, -1, 99))))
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
                                     "be read from " +
                                     quoted(header[7 + k]));
    if (binary)
      binary_values(pending, static_cast<std::size_t>(marker.bytes), marker.byte_order == 2);
    else
      find_ascii_values(pending);
    pending_.push_back(std::move(pending));
  }

  // The lines of the values, up to the closing "-1" (or the end of the file).
  void find_ascii_values(Pending& p) {
    p.span.lines_before = cursor_.line();
    const std::size_t begin = cursor_.offset();
    std::string_view line;
    while (cursor_.next(line)) {
      if (is_delimiter(line)) {
        p.span.text =
            bytes_.substr(begin, static_cast<std::size_t>(line.data() - bytes_.data()) - begin);
        p.span.last_line = cursor_.line();
        return;
      }
    }
    p.span.text = bytes_.substr(begin);
    p.span.last_line = cursor_.line();
    p.span.closed = false;
  }

  void short_record_warning(Uff58File& result, const Uff58Record& r, std::size_t number,
                            std::size_t line, const std::string& how) const {
    result.warnings.push_back(file_.string() + ", record " + std::to_string(number) + ", line " +
                              std::to_string(line) + ": " + how + " " + std::to_string(r.points()) +
                              " of the " + std::to_string(r.declared_points) +
                              " points it declares; read as far as it goes");
  }

  void binary_values(Pending& p, std::size_t bytes, bool big_endian) {
    const std::size_t start_line = cursor_.line();
    if (bytes > cursor_.remaining())
      fail(start_line, "its byte count, " + std::to_string(bytes) +
                           ", runs past the end of the file (" +
                           std::to_string(cursor_.remaining()) + " bytes follow the header)");
    const std::size_t points =
        read_binary_values(p.record, cursor_.bytes_at_offset(), bytes, big_endian);
    if (points < p.record.declared_points) {
      p.binary_short = true;
      p.binary_line = start_line;
      p.binary_how = "its " + std::to_string(bytes) + " data bytes hold";
    }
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
    const std::string which =
        "dataset " + std::to_string(number) + " (from line " + std::to_string(open_line) + ")";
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

  std::string_view bytes_;
  LineCursor cursor_;
  const std::filesystem::path& file_;
  std::vector<Pending> pending_;
  std::size_t other_datasets_ = 0;
};

}  // namespace

Uff58File parse_uff58(std::string_view bytes, const std::filesystem::path& file) {
  Reader reader(bytes, file);
  std::exception_ptr walked;
  try {
    reader.walk();
  } catch (const Failure&) {
    walked = std::current_exception();
  }
  return reader.finish(walked);
}

}  // namespace vibfrf::lab
