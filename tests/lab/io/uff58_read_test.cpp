// The dataset 58 reader on hand-written records: every layout of ASCII 58 and binary 58b, read
// value for value, and the ways real exports bend the layout.
#include "lab/io/uff58_read.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "io/uff58_samples.hpp"

namespace vibfrf::lab {
namespace {

using samples::closing;
using samples::header;
using samples::raw;

// The three value arrays a record is expected to hold. An empty vector means the record has none
// of that part: no im for a real ordinate, no x for even spacing.
struct Values {
  std::vector<double> re, im, x;
};

// Compares each array with EXPECT_EQ, so values must match bit for bit. A NaN never compares
// equal, so tests with NaN values compare on their own.
void expect_values(const Uff58Record& r, const Values& v) {
  EXPECT_EQ(r.re, v.re);
  EXPECT_EQ(r.im, v.im);
  EXPECT_EQ(r.x, v.x);
}

// Record 7 here declares ordinate type 4 (real double), 3 points and even spacing, with minimum
// 0.25, increment 9.76562E-04 and z 1.5. That is why the one value line holds three E20.12 fields.
// Record 6 from the shared header gives function type 1, id 7, response node 12 in direction -3
// and reference node 1 in direction 3.
TEST(Uff58Read, HeaderFieldsAsValues) {
  const std::string text =
      header("         4         3         1  2.50000E-01  9.76562E-04  1.50000E+00") +
      "  1.000000000000E+00  2.000000000000E+00  3.000000000000E+00\n" + closing;
  const Uff58File f = parse_uff58(text, "h.uff");
  ASSERT_EQ(f.records.size(), 1u);
  const Uff58Record& r = f.records[0];
  EXPECT_EQ(r.id_lines[0], "Accelerometer 12-Z");
  EXPECT_EQ(r.id_lines[1], "NONE");
  EXPECT_EQ(r.id_lines[2], "03-MAR-26 10:15:00");
  EXPECT_EQ(r.id_lines[3], "run 4");
  EXPECT_EQ(r.function_type, 1);
  EXPECT_EQ(r.function_id, 7);
  EXPECT_EQ(r.version, 0);
  EXPECT_EQ(r.load_case, 0);
  EXPECT_EQ(r.response_entity, "NONE");
  EXPECT_EQ(r.response, (Dof{12, -3}));
  EXPECT_EQ(r.reference, (Dof{1, 3}));
  EXPECT_EQ(r.ordinate_type, 4);
  EXPECT_EQ(r.declared_points, 3u);
  EXPECT_TRUE(r.even);
  EXPECT_EQ(r.abscissa_min, 0.25);
  EXPECT_EQ(r.abscissa_increment, 9.76562e-4);
  EXPECT_EQ(r.z_value, 1.5);
  EXPECT_EQ(r.abscissa, (UffAxis{17, 0, 0, 0, "Time", "s"}));
  EXPECT_EQ(r.ordinate, (UffAxis{12, 0, 0, 0, "Acceleration", "m/s^2"}));
  EXPECT_EQ(r.denominator.data_type, 0);
  EXPECT_EQ(r.line, 1u);
  EXPECT_FALSE(r.binary);
  // An even abscissa is the minimum plus the index times the increment: 0.25 + 2 × 9.76562E-04 =
  // 0.251953124.
  EXPECT_EQ(r.abscissa_at(2), 0.25 + 2 * 9.76562e-4);
  EXPECT_TRUE(f.warnings.empty());
}

// Each row is one of the eight combinations of real or complex, single or double, and even or
// uneven spacing. The first three fields of record 7 give the ordinate type, the point count and
// the even flag. Record 7's values line is read in the format the row names. An empty vector in
// the expected values stands for a part the layout lacks: im for real ordinates, x for even
// spacing.
TEST(Uff58Read, EveryAsciiLayout) {
  struct Row {
    const char* name;
    std::string record7;
    std::string values;
    Values expected;
  };
  // The ordinate types in these rows are 2 (real single), 4 (real double), 5 (complex single) and
  // 6 (complex double). Uneven real records hold x y pairs, and uneven complex records hold x re
  // im triples. The first row's seven values span two lines, six and then one, so the reader must
  // carry a record across lines.
  const Row rows[] = {
      {"real single even, 6E13.5",
       "         2         7         1  0.00000E+00  1.00000E-03  0.00000E+00",
       "  1.50000E+00 -2.25000E+00  3.00000E-03 -4.00000E+10  5.50000E-20  6.00000E+00\n"
       " -7.00000E-01\n",
       {{1.5, -2.25, 3e-3, -4e10, 5.5e-20, 6.0, -0.7}, {}, {}}},
      {"real single uneven, x y pairs in 6E13.5",
       "         2         4         0  0.00000E+00  0.00000E+00  0.00000E+00",
       "  0.00000E+00  1.00000E+00  1.00000E-01  2.00000E+00  3.00000E-01 -3.00000E+00\n"
       "  7.00000E-01  4.00000E+00\n",
       {{1, 2, -3, 4}, {}, {0, 0.1, 0.3, 0.7}}},
      {"complex single even, 6E13.5",
       "         5         4         1  0.00000E+00  5.00000E-01  0.00000E+00",
       "  1.00000E+00 -1.00000E+00  2.00000E+00 -2.00000E+00  3.00000E+00 -3.00000E+00\n"
       "  4.00000E+00 -4.00000E+00\n",
       {{1, 2, 3, 4}, {-1, -2, -3, -4}, {}}},
      {"complex single uneven, x re im in 6E13.5",
       "         5         3         0  0.00000E+00  0.00000E+00  0.00000E+00",
       "  1.00000E+01  1.00000E+00 -1.00000E+00  2.00000E+01  2.00000E+00 -2.00000E+00\n"
       "  4.00000E+01  3.00000E+00 -3.00000E+00\n",
       {{1, 2, 3}, {-1, -2, -3}, {10, 20, 40}}},
      {"real double even, 4E20.12",
       "         4         5         1  0.00000E+00  1.00000E-03  0.00000E+00",
       "  1.500000000000E+00 -2.250000000000E+00  3.000000000000E-03 -4.000000000000E+10\n"
       "  1.234567890123E-05\n",
       {{1.5, -2.25, 3e-3, -4e10, 1.234567890123e-5}, {}, {}}},
      {"real double uneven, 2(E13.5,E20.12)",
       "         4         3         0  0.00000E+00  0.00000E+00  0.00000E+00",
       "  0.00000E+00  1.000000000001E+00  2.50000E-01 -2.000000000002E+00\n"
       "  1.00000E+00  3.000000000003E+00\n",
       {{1.000000000001, -2.000000000002, 3.000000000003}, {}, {0, 0.25, 1}}},
      {"complex double even, 4E20.12",
       "         6         3         1  0.00000E+00  5.00000E-01  0.00000E+00",
       "  1.000000000000E+00 -1.000000000000E-01  2.000000000000E+00 -2.000000000000E-01\n"
       "  3.000000000000E+00 -3.000000000000E-01\n",
       {{1, 2, 3}, {-0.1, -0.2, -0.3}, {}}},
      {"complex double uneven, E13.5,2E20.12",
       "         6         2         0  0.00000E+00  0.00000E+00  0.00000E+00",
       "  5.00000E+00  1.000000000000E+00 -1.000000000000E+00\n"
       "  7.50000E+00  2.000000000000E+00 -2.000000000000E+00\n",
       {{1, 2}, {-1, -2}, {5, 7.5}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // header supplies records 1 to 6 and 8 to 11 around the row's record 7, and closing ends the
    // record.
    const Uff58File f = parse_uff58(header(row.record7) + row.values + closing, "a.uff");
    ASSERT_EQ(f.records.size(), 1u);
    expect_values(f.records[0], row.expected);
    // No warning is expected, because each row holds exactly as many values as its record 7
    // declares.
    EXPECT_TRUE(f.warnings.empty());
  }
}

// The values of a real double record of three points, as exports really write them.
TEST(Uff58Read, ValuesAsExportsWriteThem) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    const char* name;
    std::string values;
    std::vector<double> expected;
  };
  // In the first row the fields touch, so they must be split by their 20 columns rather than by
  // blanks. In "0.12345678901234E+01" each field is exactly 20 characters wide. A bare "-100"
  // after the mantissa is read as the exponent e-100. The padding row holds eight values against
  // three declared, and only the first three are kept.
  const Row rows[] = {
      {"fields that touch",
       "-1.234567890123E+100-2.000000000000E+100  3.000000000000E+00\n",
       {-1.234567890123e100, -2e100, 3}},
      {"Fortran D exponents",
       "  1.500000000000D+00 -2.250000000000d-01  3.0D2\n",
       {1.5, -0.225, 300}},
      {"three-digit exponents without their letter",
       "  0.123456789012-100 -0.500000000000+101  1.0\n",
       {0.123456789012e-100, -0.5e101, 1}},
      {"short lines, free format", "1.5\n -2\n\n3e0\n", {1.5, -2, 3}},
      {"tabs between fields", "1\t2\t3\n", {1, 2, 3}},
      {"fields that fill their columns",
       "0.12345678901234E+010.12345678901234E+02 3\n",
       {1.2345678901234, 12.345678901234, 3}},
      {"padding after the last value", "  1.0  2.0  3.0  0.0\n  0.0  0.0  0.0  0.0\n", {1, 2, 3}},
      {"not-a-number and infinity from other tools", "  NaN -Infinity  inf\n", {nan, -inf, inf}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Record 7 declares three real double values, evenly spaced, so re must come back with three
    // entries.
    const std::string text =
        header("         4         3         1  0.00000E+00  1.00000E+00  0.00000E+00") +
        row.values + closing;
    const Uff58File f = parse_uff58(text, "d.uff");
    ASSERT_EQ(f.records.size(), 1u);
    const std::vector<double>& re = f.records[0].re;
    ASSERT_EQ(re.size(), 3u);
    // NaN never equals itself, so two NaNs count as a match through isnan.
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_TRUE(re[k] == row.expected[k] || (std::isnan(re[k]) && std::isnan(row.expected[k])))
          << k << ": " << re[k];
  }
}

// Each search resumes past the inserted text, so a replacement that contains the searched text is
// not replaced again. Turning "\n" into "\r\n" would loop forever otherwise. For "a\nb", the match
// at 1 becomes "a\r\nb", the next search starts at 3 and finds nothing.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// Strips only spaces, and only before a '\n'. Blanks at the end of a text with no final line end
// are kept.
std::string without_trailing_blanks(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n')
      while (!out.empty() && out.back() == ' ') out.pop_back();
    out += c;
  }
  return out;
}

// A file of two records with a dataset of another number between them, rewritten as different
// exporters write files.
TEST(Uff58Read, FilesAsExportersWriteThem) {
  const std::string first =
      header("         2         3         1  0.00000E+00  1.00000E-03  0.00000E+00") +
      "  1.00000E+00  2.00000E+00  3.00000E+00\n" + closing;
  // Dataset 164 sits between the two records, framed by its own "-1" lines. The reader skips it
  // and counts it in other_datasets.
  const std::string units =
      "    -1\n   164\n         1SI: Meter (newton)         2\n"
      "  1.00000000000000000E+00  1.00000000000000000E+00  1.00000000000000000E+00\n"
      "  2.73150000000000000E+02\n    -1\n";
  const std::string second =
      header("         4         2         1  0.00000E+00  1.00000E-03  0.00000E+00") +
      "  4.000000000000E+00  5.000000000000E+00\n" + closing;
  // The first record is real single with 3 points, the second real double with 2 points, so each
  // row also checks that both precisions survive the rewriting.
  const std::string file = first + units + second;
  struct Row {
    const char* name;
    std::string text;
  };
  // Every row must read back the same two records and the same one skipped dataset. The
  // free-format row rewrites record 6 in both records, since both come from the shared header.
  const Row rows[] = {
      {"as written", file},
      {"CR LF line ends", replace_all(file, "\n", "\r\n")},
      {"CR line ends", replace_all(file, "\n", "\r")},
      {"no trailing blanks", without_trailing_blanks(file)},
      {"no line end at the end", file.substr(0, file.size() - 1)},
      {"blank lines between datasets", "\n\n" + first + "\n" + units + "\n\n" + second + "\n"},
      {"a stray '-1' before a dataset", first + "    -1\n" + units + second},
      {"free-format record 6",
       replace_all(
           file, "    1         7    0         0 NONE              12  -3 NONE               1   3",
           "1 7 0 0 NONE 12 -3 NONE 1 3")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Uff58File f = parse_uff58(row.text, "e.uff");
    ASSERT_EQ(f.records.size(), 2u);
    EXPECT_EQ(f.other_datasets, 1u);
    EXPECT_EQ(f.records[0].re, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(f.records[1].re, (std::vector<double>{4, 5}));
    EXPECT_EQ(f.records[1].response, (Dof{12, -3}));
    EXPECT_EQ(f.records[1].ordinate.label, "Acceleration");
    EXPECT_EQ(f.records[1].abscissa_increment, 1e-3);
  }
}

TEST(Uff58Read, EveryBinaryLayout) {
  struct Row {
    const char* name;
    int ordinate_type;
    bool even;
    bool big_endian;
    // When set, each uneven abscissa value takes 8 bytes instead of 4.
    bool double_abscissa;  // as some writers store it
    std::string after;     // between the data and the closing "-1"
  };
  const Row rows[] = {
      {"real single even, little-endian", 2, true, false, false, ""},
      {"real single uneven, big-endian", 2, false, true, false, ""},
      {"complex single even, big-endian", 5, true, true, false, ""},
      {"complex single uneven, little-endian", 5, false, false, false, ""},
      {"real double even, big-endian", 4, true, true, false, ""},
      {"real double uneven, single abscissa", 4, false, false, false, ""},
      {"real double uneven, double abscissa", 4, false, true, true, ""},
      {"complex double even, a line end before -1", 6, true, false, false, "\n"},
      {"complex double uneven, CR LF before -1", 6, false, false, false, "\r\n"},
      {"complex double uneven, double abscissa", 6, false, true, true, ""},
  };
  const std::vector<double> re = {1.5, -2.25, 1e-30, 12345.678};
  const std::vector<double> im = {-0.5, 0.25, 3.0, -1e20};
  const std::vector<double> x = {0.0, 0.125, 0.5, 2.0};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Types 5 and 6 are complex and carry im. Types 4 and 6 are double precision, with 8 bytes per
    // value.
    const bool complex = row.ordinate_type >= 5;
    const bool dual = row.ordinate_type == 4 || row.ordinate_type == 6;
    std::string data;
    Values expected;
    // The data is written point by point: the abscissa first (uneven records only), then re, then
    // im for complex types. With double abscissa values, complex double uneven gives 4 × (8 + 8 +
    // 8) = 96 bytes.
    for (std::size_t k = 0; k < re.size(); ++k) {
      if (!row.even) {
        data += row.double_abscissa ? raw(x[k], row.big_endian)
                                    : raw(static_cast<float>(x[k]), row.big_endian);
        expected.x.push_back(x[k]);
      }
      const auto put = [&](double v, std::vector<double>& into) {
        data += dual ? raw(v, row.big_endian) : raw(static_cast<float>(v), row.big_endian);
        // A single-precision ordinate stores only a float, so the expected value is the double
        // rounded to float and back.
        into.push_back(dual ? v : static_cast<double>(static_cast<float>(v)));
      };
      put(re[k], expected.re);
      if (complex) put(im[k], expected.im);
    }
    char record7[80];
    // The three integer fields are 10 wide, as in the ASCII header: ordinate type, 4 points, and 1
    // or 0 for even spacing.
    std::snprintf(record7, sizeof record7, "%10d%10d%10d  0.00000E+00  1.00000E+00  0.00000E+00",
                  row.ordinate_type, 4, row.even ? 1 : 0);
    const std::string text =
        header(record7, samples::binary_marker(row.big_endian ? 2 : 1, data.size())) + data +
        row.after + closing;
    const Uff58File f = parse_uff58(text, "b.uff");
    ASSERT_EQ(f.records.size(), 1u);
    EXPECT_TRUE(f.records[0].binary);
    expect_values(f.records[0], expected);
    EXPECT_TRUE(f.warnings.empty());
  }
}

// The 58b marker declares 8 bytes, so the reader must take the eight bytes after the header as the
// one double. It must not read them as a line end and a delimiter. The second, ASCII record then
// checks that reading resumed at the right place.
TEST(Uff58Read, BinaryDataHoldingLineEndsAndMinusOne) {
  // Bytes of the data that look like line ends and "-1" are data all the same.
  const std::string bytes = "\n    -1\n";  // 8 bytes: one double
  const std::string text =
      header("         4         1         1  0.00000E+00  1.00000E+00  0.00000E+00",
             samples::binary_marker(1, 8)) +
      bytes + closing +
      header("         4         1         1  0.00000E+00  1.00000E+00  0.00000E+00") +
      "  2.000000000000E+00\n" + closing;
  const Uff58File f = parse_uff58(text, "b.uff");
  ASSERT_EQ(f.records.size(), 2u);
  double expected;
  std::memcpy(&expected, bytes.data(), 8);
  // The bytes are compared rather than the numbers, so the check holds whatever value those bytes
  // make, NaN included.
  EXPECT_EQ(std::memcmp(&f.records[0].re[0], &expected, 8), 0);
  EXPECT_EQ(f.records[1].re, std::vector<double>{2});
  // The 13 header lines, the two line ends inside the data, the closing "-1": line 17 opens.
  EXPECT_EQ(f.records[1].line, 17u);
}

}  // namespace
}  // namespace vibfrf::lab
