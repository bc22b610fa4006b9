// The dataset 58 writer: the fixed-width layout column by column, the exact byte count of 58b,
// and writing then reading every kind of record gives back every field and every value.
#include "lab/io/uff58_write.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "lab/io/uff58_read.hpp"

namespace vibfrf::lab {
namespace {

// This NaN is stored in frf_record's im and in the round trip's re. The writer must emit it as
// "nan", and the reader must give back a NaN.
const double nan = std::numeric_limits<double>::quiet_NaN();

// Builds a complex double, evenly spaced FRF of 3 points with an acceleration ordinate over a
// force denominator. The ASCII and binary tests below depend on this exact content.
Uff58Record frf_record() {
  Uff58Record r;
  // The empty id lines come out as "NONE" in the written text.
  r.id_lines = {"H1 2:+Z/1:+Z", "", "NONE", "exponential sigma=12.5", ""};
  r.function_type = uff_function::frf;
  r.function_id = 1;
  r.response = {2, 3};
  r.reference = {1, 3};
  r.ordinate_type = uff_ordinate::complex_double;
  r.abscissa_increment = 0.5;
  r.abscissa = {uff_data::frequency, 0, 0, 0, "Frequency", "Hz"};
  r.ordinate = {uff_data::acceleration, 0, 0, 0, "Acceleration", "m/s^2"};
  r.denominator = {uff_data::excitation_force, 0, 0, 0, "Force", "N"};
  r.re = {1.0, 2.0 / 3, -1234.5678};
  // 1e-300 needs a three-digit exponent, which still fits the 20-column field with a single
  // leading blank.
  r.im = {-0.5, 1e-300, nan};
  return r;
}

TEST(Uff58Write, AsciiInTheFixedWidthLayout) {
  const Uff58Record r = frf_record();
  // Complex values are interleaved as re im, four E20.12 fields to a line: 1, -0.5, 2/3 and
  // 1e-300, then -1234.5678 and nan. The nan is right-aligned in its 20 columns.
  EXPECT_EQ(uff58_text({&r, 1}, UffEncoding::ascii),
            "    -1\n"
            "    58\n"
            "H1 2:+Z/1:+Z\n"
            "NONE\n"
            "NONE\n"
            "exponential sigma=12.5\n"
            "NONE\n"
            "    4         1    0         0 NONE               2   3 NONE               1   3\n"
            "         6         3         1  0.00000E+00  5.00000E-01  0.00000E+00\n"
            "        18    0    0    0 Frequency            Hz                  \n"
            "        12    0    0    0 Acceleration         m/s^2               \n"
            "        13    0    0    0 Force                N                   \n"
            "         0    0    0    0 NONE                 NONE                \n"
            "  1.000000000000E+00 -5.000000000000E-01  6.666666666667E-01 1.000000000000E-300\n"
            " -1.234567800000E+03                 nan\n"
            "    -1\n");

  // This record is real single and uneven, so it is written as x y pairs of E13.5, six fields to a
  // line. 1/3 is written with five digits: 3.33333E-01.
  Uff58Record single;
  single.function_type = uff_function::time_response;
  single.ordinate_type = uff_ordinate::real_single;
  single.even = false;
  single.x = {0.0, 0.25, 1.0 / 3};
  single.re = {1.5, -2.5, 1e-20};
  const std::string text = uff58_text({&single, 1}, UffEncoding::ascii);
  EXPECT_NE(text.find("         2         3         0  0.00000E+00  0.00000E+00  0.00000E+00\n"
                      "         0    0    0    0 NONE                 NONE                \n"),
            std::string::npos);
  EXPECT_NE(
      text.find("\n  0.00000E+00  1.50000E+00  2.50000E-01 -2.50000E+00  3.33333E-01  1.00000E-20\n"
                "    -1\n"),
      std::string::npos);
}

TEST(Uff58Write, BinaryWithItsExactByteCount) {
  Uff58Record r = frf_record();
  const std::string little = uff58_text({&r, 1}, UffEncoding::binary_little_endian);
  // The marker line follows the 7 characters of "    -1\n" and is 80 long with its line end. Byte
  // order is 1, and 48 = 3 points × 2 doubles × 8 bytes.
  EXPECT_EQ(little.substr(7, 80),
            "    58b     1     2          11          48     0     0           0           0\n");
  const std::string ascii_header =
      "\n         0    0    0    0 NONE                 NONE                \n";
  // The search starts at the newline before record 11 and lands on the last header line, since the
  // denominator line reads Force. The binary data begins right after it.
  const std::size_t data = little.find(ascii_header) + ascii_header.size();
  EXPECT_EQ(little.size() - data, 48u + 7u);  // 3 points of two doubles, then "    -1\n"
  EXPECT_EQ(little.substr(data + 48), "    -1\n");
  const std::string big = uff58_text({&r, 1}, UffEncoding::binary_big_endian);
  EXPECT_EQ(big.substr(7, 13), "    58b     2");
  double first = 0;
  // The first 8 bytes, read as a native double, give re[0] = 1.0 on a little-endian host.
  std::memcpy(&first, little.data() + data, 8);
  EXPECT_EQ(first, 1.0);

  // 3 points of a 4-byte abscissa and a 4-byte float come to 24 bytes.
  r.ordinate_type = uff_ordinate::real_single;  // 4 bytes a point, with a single abscissa: 8
  r.even = false;
  r.x = {0, 1, 2};
  r.im.clear();
  EXPECT_NE(uff58_text({&r, 1}, UffEncoding::binary_little_endian).find("          11          24"),
            std::string::npos);
}

// |a − b| within the relative precision of the field, or both nan.
void expect_close(const std::vector<double>& got, const std::vector<double>& wrote,
                  double relative) {
  ASSERT_EQ(got.size(), wrote.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    if (std::isnan(wrote[k])) {
      EXPECT_TRUE(std::isnan(got[k])) << k;
    } else {
      EXPECT_LE(std::abs(got[k] - wrote[k]), relative * std::abs(wrote[k]))
          << k << ": " << wrote[k];
    }
  }
}

// Rounds each value to float and back, as a single-precision field holds it.
std::vector<double> as_single(std::vector<double> v) {
  for (double& x : v) x = static_cast<float>(x);
  return v;
}

// Builds eight records, one for each of types 2, 4, 5 and 6, even and uneven. They push fields to
// their widths: a 9-digit node, a 7-digit function id and an 80-character id line. In single
// precision, -1e-200 rounds to zero, so that value must read back as zero.
TEST(Uff58Write, WritingThenReadingGivesBackEveryFieldAndValue) {
  const std::vector<double> re = {0.0, 1.5, -2.25, 1e-30, -9.87654321e25, 1.0 / 3, nan, -1e-200};
  const std::vector<double> im = {-0.5, 0.0, 3.0, -1e20, 2.0 / 7, 42.0, 1e-7, 7.0};
  const std::vector<double> x = {0.0, 0.001, 0.0025, 0.004, 0.1, 1.0 / 3, 12.5, 100.0};
  std::vector<Uff58Record> records;
  for (const int type : {2, 4, 5, 6}) {
    for (const bool even : {true, false}) {
      Uff58Record r = frf_record();
      r.function_type = type;
      r.function_id = 1000000 + type;
      r.version = 3;
      r.load_case = even ? 0 : 12;
      r.response_entity = "beam";
      r.response = {123456789, even ? -6 : 5};
      r.reference_entity = "hammer tip";
      r.reference = {7, -1};
      r.id_lines = {"id one", "id two  with  blanks", "01-JAN-26 00:00:00", "exponential sigma=0",
                    std::string(80, 'x')};
      r.ordinate_type = type;
      r.even = even;
      r.abscissa_min = even ? -0.125 : 0.0;
      r.abscissa_increment = even ? 1.0 / 3 : 0.0;
      r.z_value = 2.5;
      r.z_axis = {1, -2, 1, 0, "temperature drift", "K"};
      r.re = re;
      // Only complex types get im. Real records keep it empty, and the reader must give it back
      // empty.
      r.im = is_complex_ordinate(type) ? im : std::vector<double>{};
      r.x = even ? std::vector<double>{} : x;
      records.push_back(r);
    }
  }
  for (const UffEncoding encoding :
       {UffEncoding::ascii, UffEncoding::binary_little_endian, UffEncoding::binary_big_endian}) {
    const bool binary = encoding != UffEncoding::ascii;
    const Uff58File f = parse_uff58(uff58_text(records, encoding), "r.uff");
    ASSERT_EQ(f.records.size(), records.size());
    EXPECT_TRUE(f.warnings.empty());
    for (std::size_t k = 0; k < records.size(); ++k) {
      const Uff58Record& w = records[k];
      const Uff58Record& r = f.records[k];
      SCOPED_TRACE("ordinate type " + std::to_string(w.ordinate_type) +
                   (w.even ? " even" : " uneven") + (binary ? " 58b" : " ascii") +
                   (encoding == UffEncoding::binary_big_endian ? " big-endian" : ""));
      EXPECT_EQ(r.binary, binary);
      EXPECT_EQ(r.id_lines, w.id_lines);
      EXPECT_EQ(r.function_type, w.function_type);
      EXPECT_EQ(r.function_id, w.function_id);
      EXPECT_EQ(r.version, w.version);
      EXPECT_EQ(r.load_case, w.load_case);
      EXPECT_EQ(r.response_entity, w.response_entity);
      EXPECT_EQ(r.response, w.response);
      EXPECT_EQ(r.reference_entity, "hammer tip");
      EXPECT_EQ(r.reference, w.reference);
      EXPECT_EQ(r.ordinate_type, w.ordinate_type);
      EXPECT_EQ(r.even, w.even);
      EXPECT_EQ(r.declared_points, w.re.size());
      // Record 7 writes these three numbers in E13.5, so they match to about 5 parts in a million.
      expect_close({r.abscissa_min, r.abscissa_increment, r.z_value},
                   {w.abscissa_min, w.abscissa_increment, w.z_value}, 5e-6);
      EXPECT_EQ(r.abscissa, w.abscissa);
      EXPECT_EQ(r.ordinate, w.ordinate);
      EXPECT_EQ(r.denominator, w.denominator);
      EXPECT_EQ(r.z_axis, w.z_axis);
      const bool dual = is_double_ordinate(w.ordinate_type);
      // Binary: exact (single precision rounded once); ASCII: to the digits of E20.12 or E13.5.
      const auto expected = [&](const std::vector<double>& v) { return dual ? v : as_single(v); };
      // Binary values come back exactly. E20.12 keeps about 5e-13 of relative precision, and E13.5
      // about 5e-6.
      const double precision = binary ? 0.0 : dual ? 5e-13 : 5e-6;
      expect_close(r.re, expected(w.re), precision);
      expect_close(r.im, expected(w.im), precision);
      // The abscissa is compared as single precision in every record: exactly in binary, to E13.5
      // precision in ASCII.
      expect_close(r.x, as_single(w.x), binary ? 0.0 : 5e-6);
    }
  }
}

}  // namespace
}  // namespace vibfrf::lab
