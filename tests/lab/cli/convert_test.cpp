// `vibfrf-lab convert` as a user runs it: every dataset 58 record of a universal file as a text
// table with its fields, and a real run of vibfrf turned into a universal file with the physical
// receptance.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "cli/uff_records.hpp"
#include "lab/io/result_header.hpp"
#include "lab/io/uff58_read.hpp"
#include "lab_run.hpp"
#include "run_program.hpp"
#include "table_file.hpp"
#include "temp_dir.hpp"

namespace vibfrf::lab {
namespace {

using vibfrf::testing::read_file;
using vibfrf::testing::read_table;
using vibfrf::testing::run_lab;
using vibfrf::testing::RunResult;
using vibfrf::testing::TempDir;

// The rows of numbers of a table, after its '#' lines.
vibfrf::testing::Table rows_of(const std::filesystem::path& file) {
  vibfrf::testing::Table rows;
  for (auto& row : read_table(file))
    if (!row.empty()) rows.push_back(row);
  return rows;
}

TEST(Convert, EveryRecordAsATable) {
  TempDir dir;
  Uff58Record time = test_inputs::time_record({1.5, -2.25, 1e-30}, 1000, 0.25, {4, -2}, false);
  Uff58Record frf = time;
  frf.function_type = uff_function::frf;
  frf.ordinate_type = uff_ordinate::complex_double;
  frf.abscissa_min = 0;
  frf.abscissa_increment = 0.5;
  frf.re = {1, 2};
  frf.im = {-1, 1.0 / 3};
  Uff58Record uneven = time;
  uneven.function_type = 26;
  uneven.ordinate_type = uff_ordinate::real_single;
  uneven.even = false;
  uneven.x = {0, 0.5, 4};
  uneven.re = {0.5, 0.25, 0.125};
  const std::string units = "    -1\n   164\n         1SI: Meter (newton)         2\n    -1\n";
  vibfrf::testing::write_file(
      dir / "in.uff", uff58_text(std::vector{time, frf}, UffEncoding::binary_big_endian) + units +
                          uff58_text(std::vector{uneven}, UffEncoding::ascii));
  const RunResult run = run_lab(dir.path(), {"convert", "in.uff", "-o", "tables"});
  ASSERT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_EQ(run.transcript,
            "in.uff: 3 dataset 58 records written to tables (001_time.txt to 003_type26.txt); 1 "
            "other dataset skipped\n");

  const std::string time_text = read_file(dir / "tables" / "001_time.txt");
  for (const char* line :
       {"# vibfrf-lab convert: record 1 of in.uff\n", "# dataset: 58b (binary), from line 1\n",
        "# id line 1: accelerometer\n", "# function type: 1 (time)\n",
        "# response: 4:-Y (entity NONE)\n", "# ordinate type: 4 (real double)\n",
        "# points: 3 (3 declared)\n", "# abscissa spacing: even\n", "# abscissa minimum: 0.25\n",
        "# abscissa axis: data type 17, exponents 0 0 0 (length, force, "
        "temperature), label Time, units s\n",
        "# ordinate axis: data type 12, exponents 0 0 0 (length, force, "
        "temperature), label Acceleration, units m/s^2\n",
        "# x y\n0.25 1.5\n0.251 -2.25\n0.252 1e-30\n"})
    EXPECT_NE(time_text.find(line), std::string::npos) << line << time_text;
  std::string value;
  EXPECT_TRUE(header_value(time_text, "abscissa increment", value));
  EXPECT_EQ(value, "0.001");

  EXPECT_EQ(rows_of(dir / "tables" / "002_frf.txt"),
            (vibfrf::testing::Table{{0, 1, -1}, {0.5, 2, 1.0 / 3}}));
  EXPECT_NE(read_file(dir / "tables" / "002_frf.txt").find("\n# x re im\n"), std::string::npos);
  // ASCII single precision: the values to the digits of E13.5.
  EXPECT_EQ(rows_of(dir / "tables" / "003_type26.txt"),
            (vibfrf::testing::Table{{0, 0.5}, {0.5, 0.25}, {4, 0.125}}));
}

// The receptance of the example structure, 1/(k − mω² + jcω).
std::complex<double> receptance(double f) {
  const examples::Mode mode;
  const double w = 2 * std::numbers::pi * f;
  return 1.0 / std::complex<double>(mode.stiffness - mode.mass * w * w, mode.damping * w);
}

TEST(Convert, AVibfrfRunAsAUniversalFile) {
  TempDir dir;
  examples::ImpactTest test;
  test.rate = 4096;  // the 2 ms pulse over 8 samples
  test.samples = 8192;
  examples::write_records(test, dir / "force.txt", dir / "accel.txt");
  const RunResult vibfrf = vibfrf::testing::run_program(dir.path(), "2 1 0 force.txt accel.txt\n");
  ASSERT_EQ(vibfrf.exit_status, 0) << vibfrf.errors;

  const RunResult run = run_lab(dir.path(), {"convert", "--from-vibfrf", ".", "-o", "uff/frf.uff",
                                             "--response-point", "5:+Y", "--response-scale", "2"});
  ASSERT_EQ(run.exit_status, 0) << run.errors;
  const Uff58File f = parse_uff58(read_file(dir / "uff" / "frf.uff"), "frf.uff");
  ASSERT_EQ(f.records.size(), 2u);
  const Uff58Record& frf = f.records[0];
  const Uff58Record& gamma = f.records[1];
  EXPECT_EQ(frf.function_type, 4);
  EXPECT_EQ(frf.ordinate.data_type, 8);  // displacement over force: receptance
  EXPECT_EQ(frf.denominator.data_type, 13);
  EXPECT_EQ(frf.response, (Dof{5, 2}));
  EXPECT_EQ(frf.reference, (Dof{1, 3}));
  EXPECT_EQ(gamma.function_type, 6);
  // vibfrf's spacing is 1/(t_last − t_first) = 4096/8191 Hz; its four-digit frequencies give it
  // to better than 1e-5.
  EXPECT_NEAR(frf.abscissa_increment, 4096.0 / 8191, 1e-5);

  // Value for value: minus vibfrf's H1 times the scale, and its coherence.
  const auto h1 = rows_of(dir / "H1.out");
  const auto coherence = rows_of(dir / "coherence.out");
  ASSERT_EQ(h1.size(), 4096u);
  ASSERT_EQ(frf.points(), h1.size());
  ASSERT_EQ(gamma.points(), coherence.size());
  for (std::size_t k = 0; k < h1.size(); ++k) {
    ASSERT_NEAR(frf.re[k], -2 * h1[k][1], 5e-13 * std::abs(h1[k][1])) << k;
    ASSERT_NEAR(frf.im[k], -2 * h1[k][2], 5e-13 * std::abs(h1[k][2])) << k;
    ASSERT_EQ(gamma.re[k], coherence[k][1]) << k;
  }

  // The sign is the physical receptance's: positive below the resonance (100 Hz), through −90°
  // at it. Halved back (the scale was 2), it is the structure's receptance, but for the aliased
  // part (about 0.007 (m/s^2)/N of accelerance, divided by ω²) and vibfrf's four digits.
  for (std::size_t k = 100; k <= 400; ++k) {  // 50 to 200 Hz
    const double f_hz = frf.abscissa_at(k);
    const double w = 2 * std::numbers::pi * f_hz;
    const std::complex<double> expected = receptance(f_hz);
    const std::complex<double> got(frf.re[k] / 2, frf.im[k] / 2);
    EXPECT_LT(std::abs(got - expected), 0.01 / (w * w) + 0.01 * std::abs(expected))
        << f_hz << " Hz";
  }
  EXPECT_GT(frf.re[100], 0.0);  // 50 Hz
  EXPECT_LT(frf.im[200], 0.0);  // 100 Hz
  EXPECT_LT(std::abs(frf.re[200]), 0.1 * std::abs(frf.im[200]));
}

}  // namespace
}  // namespace vibfrf::lab
