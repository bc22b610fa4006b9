// The dataset 58 reader on what it cannot read: every refusal names the file, the record and the
// line, and the reason; a record that closes early is read as far as it goes, with a warning.
#include <gtest/gtest.h>

#include <string>

#include "io/uff58_samples.hpp"
#include "lab/failure.hpp"
#include "lab/io/uff58_read.hpp"

namespace vibfrf::lab {
namespace {

using samples::closing;
using samples::header;

const std::string record7 = "         4         3         1  0.00000E+00  1.00000E-03  0.00000E+00";
const std::string values = "  1.000000000000E+00  2.000000000000E+00  3.000000000000E+00\n";
const std::string good = header(record7) + values + closing;  // lines 1 to 15

std::string with_line(const std::string& text, std::size_t number, const std::string& line) {
  std::size_t start = 0;
  for (std::size_t k = 1; k < number; ++k) start = text.find('\n', start) + 1;
  const std::size_t end = text.find('\n', start);
  return text.substr(0, start) + line + text.substr(end);
}

std::string refusal(const std::string& text) {
  try {
    parse_uff58(text, "m.uff");
  } catch (const Failure& f) {
    EXPECT_EQ(f.status(), ExitStatus::input);
    return f.what();
  }
  return "(read without a failure)";
}

TEST(Uff58Errors, RefusalsNameTheRecordTheLineAndTheReason) {
  struct Row {
    const char* name;
    std::string text;
    std::string message;
  };
  const std::string binary_header =
      header("         4         3         1  0.00000E+00  1.00000E-03  0.00000E+00",
             samples::binary_marker(1, 24));
  const std::string nodes =
      "    -1\n    15\n         1         0         0        11  0.0  0.0  0.0\n";
  const Row rows[] = {
      {"empty file", "", "m.uff: holds no dataset 58 (function at nodal DOF)"},
      {"a table, not a universal file", "time,force\n0,1\n",
       "m.uff, line 1: 'time,force' where a dataset should open with '    -1' (is this a universal "
       "file?)"},
      {"only other datasets", nodes + "    -1\n",
       "m.uff: holds no dataset 58 (function at nodal DOF) among its 1 datasets"},
      {"no dataset number", "    -1\nhello\n",
       "m.uff, line 2: 'hello' where a dataset number should follow '    -1'"},
      {"the file ends in the header", good.substr(0, good.find("Time")),
       "m.uff, record 1, line 10: the file ends inside the record's header"},
      {"the record closes in its header", with_line(good, 6, "    -1"),
       "m.uff, record 1, line 6: the record closes after 3 of its 11 header lines"},
      {"record 6 unreadable", with_line(good, 8, "    1 seven"),
       "m.uff, record 1, line 8: record 6 (function type, ids, response and reference node and "
       "direction) cannot be read from '    1 seven'"},
      {"record 7 unreadable", with_line(good, 9, "  four"),
       "m.uff, record 1, line 9: record 7 (ordinate type, point count, spacing, abscissa minimum "
       "and increment) cannot be read from '  four'"},
      {"unknown ordinate type", with_line(good, 9, "         3         3         1"),
       "m.uff, record 1, line 9: ordinate type 3 is none of 2, 4, 5, 6 (real or complex, single or "
       "double)"},
      {"spacing neither even nor uneven", with_line(good, 9, "         4         3         2"),
       "m.uff, record 1, line 9: abscissa spacing 2 is neither 0 (uneven) nor 1 (even)"},
      {"negative point count", with_line(good, 9, "         4        -3         1"),
       "m.uff, record 1, line 9: point count -3 is out of range"},
      {"axis record unreadable", with_line(good, 11, "acceleration"),
       "m.uff, record 1, line 11: record 9 (data type, unit exponents and labels of an axis) "
       "cannot be read from 'acceleration'"},
      {"letters in a numeric field", with_line(good, 14, "  1.0  2.0  abc"),
       "m.uff, record 1, line 14: 'abc' is not a number"},
      {"a letter stuck to a number", with_line(good, 14, "  1.0  2.0x 3.0"),
       "m.uff, record 1, line 14: '2.0x' is not a number"},
      {"the file ends in the values", good.substr(0, good.find("  3.0")) + "\n",
       "m.uff, record 1, line 14: the file ends inside the record, after 2 of its 3 values"},
      {"no closing -1", good.substr(0, good.size() - closing.size()),
       "m.uff, record 1, line 14: the file ends inside the record: no closing '    -1' after its "
       "values"},
      {"second record at fault", good + with_line(good, 14, "  1.0  2.0  3,0"),
       "m.uff, record 2, line 29: '3,0' is not a number"},
      {"closing -1 missing before the next", good.substr(0, good.size() - closing.size()) + good,
       "m.uff, line 16: '    58' where a dataset should open with '    -1' (is the previous "
       "dataset's closing '    -1' missing?)"},
      {"byte count past the end", binary_header + std::string(20, '\0'),
       "m.uff, record 1, line 13: its byte count, 24, runs past the end of the file (20 bytes "
       "follow the header)"},
      {"binary data not followed by -1", binary_header + std::string(24, '\0') + "xx\n" + closing,
       "m.uff, record 1, line 14: its 24 bytes of binary data are not followed by '    -1' (is "
       "the byte count right?)"},
      {"DEC float format",
       header(record7, samples::binary_marker(1, 24, 1)) + std::string(24, '\0') + closing,
       "m.uff, record 1, line 2: float format 1 cannot be read; only 2, IEEE 754, can"},
      {"unknown byte order",
       header(record7, samples::binary_marker(3, 24)) + std::string(24, '\0') + closing,
       "m.uff, record 1, line 2: byte order 3 is neither 1 (little-endian) nor 2 (big-endian)"},
      {"58b line without its fields", header(record7, "    58b") + closing,
       "m.uff, record 1, line 2: the 58b line does not hold the byte order, float format, line "
       "count and byte count"},
      {"another dataset never closed", good + nodes,
       "m.uff, line 18: the file ends inside dataset 15 (from line 16): no closing '    -1'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(refusal(row.text), row.message);
  }
}

TEST(Uff58Errors, ARecordThatClosesEarlyIsReadAsFarAsItGoes) {
  // An ASCII record that declares 5 points and closes after 3 and a half (complex: 7 values).
  const std::string ascii =
      header("         6         5         1  0.00000E+00  1.00000E+00  0.00000E+00") +
      "  1.0 -1.0  2.0 -2.0\n  3.0 -3.0  4.0\n" + closing;
  const Uff58File a = parse_uff58(ascii, "s.uff");
  ASSERT_EQ(a.records.size(), 1u);
  EXPECT_EQ(a.records[0].re, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(a.records[0].im, (std::vector<double>{-1, -2, -3}));
  EXPECT_EQ(a.records[0].declared_points, 5u);
  ASSERT_EQ(a.warnings.size(), 1u);
  EXPECT_EQ(a.warnings[0],
            "s.uff, record 1, line 16: closes after 3 of the 5 points it declares; read as far as "
            "it goes");

  // A binary record whose byte count holds 2 of its 3 doubles.
  std::string data = samples::raw(1.0, false) + samples::raw(2.0, false);
  const std::string binary =
      header("         4         3         1  0.00000E+00  1.00000E+00  0.00000E+00",
             samples::binary_marker(1, data.size())) +
      data + closing;
  const Uff58File b = parse_uff58(binary, "s.uff");
  EXPECT_EQ(b.records.at(0).re, (std::vector<double>{1, 2}));
  ASSERT_EQ(b.warnings.size(), 1u);
  EXPECT_EQ(b.warnings[0],
            "s.uff, record 1, line 13: its 16 data bytes hold 2 of the 3 points it declares; read "
            "as far as it goes");
}

}  // namespace
}  // namespace vibfrf::lab
