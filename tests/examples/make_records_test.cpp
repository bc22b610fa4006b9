// The built make_records program, run as a user would run it: its options reach the records,
// what it prints about the structure, and its refusals of bad command lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "records.hpp"
#include "run_make_records.hpp"
#include "temp_dir.hpp"

namespace vibfrf::examples {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Every refusal, whether it comes from parsing, from a range check or from a conflict between
// options, must end with status 2.
TEST(MakeRecords, BadCommandLineExitsWithStatus2) {
  struct Case {
    // Each string is one argv entry, so both the separate form "--mass abc" and the joined form
    // "--samples=3000" are tried.
    std::vector<std::string> args;
    const char* message;  // a part of what it must say
  };
  // The parsing cases need care. "1e999" parses to infinity, so it is refused as not finite. The
  // 23-digit count lies beyond any 64-bit integer. An empty value or an empty field counts as not
  // a number. "./a.txt" names the same file as "a.txt". With --continuous, "--double-hit 1" makes
  // a hit's force last 0.022 s, the default bounce delay of 0.02 s plus the 0.002 s pulse. Modes
  // must be numbered consecutively from 2, because mode 1 is given by --mass, --stiffness and
  // --damping.
  const Case cases[] = {
      {{"--mass"}, "--mass needs a value"},
      {{"--mass", "abc"}, "--mass: 'abc' is not a finite number"},
      {{"--mass", "1x"}, "'1x' is not a finite number"},
      {{"--mass", ""}, "is not a finite number"},
      {{"--mass", "nan"}, "is not a finite number"},
      {{"--rate", "inf"}, "is not a finite number"},
      {{"--rate", "1e999"}, "is not a finite number"},
      {{"--mass", "-1"}, "mass must be a positive number"},
      {{"--rate", "0"}, "sample rate"},
      {{"--damping", "0"}, "damping must be a positive number"},
      {{"--damping", "1e5"}, "underdamped"},
      {{"--samples", "2.5"}, "--samples: '2.5' is not a whole number"},
      {{"--samples", "-3"}, "is not a whole number"},
      {{"--samples", "99999999999999999999999"}, "is not a whole number"},
      {{"--samples", "1"}, "number of samples"},
      {{"--samples", "2000000"}, "number of samples"},
      {{"--seed", "-1"}, "--seed: '-1' is not a whole number"},
      {{"--mode2", "1,2"}, "three numbers"},
      {{"--mode2", "1,2,3,4"}, "three numbers"},
      {{"--mode2", "1,,3"}, "--mode2: '' is not a finite number"},
      {{"--mode2", "1,2e9,1e9"}, "mode 2: the damping ratio"},
      {{"--mass", "1e-300", "--stiffness", "1e300", "--damping", "1"}, "out of the range"},
      {{"--pulse", "0.0001"}, "two sample intervals"},
      {{"--delay", "1.999"}, "after the last sample"},
      {{"--delay", "-0.001"}, "delay"},
      {{"--force", "0"}, "peak force"},
      {{"--noise-force", "-1"}, "noise"},
      {{"--force", "1e308", "--mass", "0.001", "--stiffness", "395", "--damping", "0.0125"},
       "overflows"},
      {{"--frobnicate", "3"}, "unknown option '--frobnicate'"},
      {{"--=5"}, "unknown option"},
      {{"extra"}, "unexpected argument 'extra'"},
      {{"-"}, "unexpected argument"},
      {{"--help=yes"}, "--help takes no value"},
      {{"--out="}, "empty"},
      {{"--force-file", "a.txt", "--accel-file", "./a.txt"}, "two different files"},
      {{"--hits", "0"}, "number of hits must be from 1 to 1000"},
      {{"--hits", "1001"}, "number of hits"},
      {{"--hits", "two"}, "--hits: 'two' is not a whole number"},
      {{"--force-spread", "1"}, "spread of the peak forces"},
      {{"--force-spread", "-0.1"}, "spread of the peak forces"},
      {{"--double-hit", "0"}, "--double-hit: hits are numbered from 1"},
      {{"--double-hit", "1.5"}, "--double-hit: '1.5' is not a whole number"},
      {{"--double-hit", "2"}, "the double hit is hit 2, but there is 1 hit"},
      {{"--hits", "5", "--double-hit", "6"}, "but there are 5 hits"},
      {{"--double-hit", "1,0.003"}, "must start at least 0.003953125 s after the first"},
      {{"--double-hit", "1,0.02,0"}, "fraction above 0 and at most 1"},
      {{"--double-hit", "1,0.02,1.5"}, "fraction above 0 and at most 1"},
      {{"--double-hit", "1,0.02,0.5,1"}, "at most 2 numbers after it"},
      {{"--double-hit", "1,1.999"}, "after the last sample"},
      {{"--clip", "1,1"}, "clipping level"},
      {{"--clip", "1,0"}, "clipping level"},
      {{"--clip", "1,x"}, "--clip: 'x' is not a finite number"},
      {{"--clip", "1,0.5,2"}, "at most 1 number after it"},
      {{"--hits", "2", "--clip", "3"}, "the clipped hit is hit 3, but there are 2 hits"},
      {{"--shape2", "1,2"}, "--shape2 is given, but there is no mode 2"},
      {{"--mode2", "1,4e5,20", "--shape1", "1,2"}, "mode 2 has no shape: give --shape2"},
      {{"--mode2", "1,4e5,20", "--shape1", "1,2", "--shape2", "1"},
       "mode 2's shape has 1 value and mode 1's 2 values"},
      {{"--shape1", "1,,2"}, "--shape1: '' is not a finite number"},
      {{"--shape0", "1"}, "unknown option '--shape0'"},
      {{"--mode3", "1,2,3"}, "--mode3 needs --mode2"},
      {{"--mode1", "1,2,3"}, "mode 1 is --mass, --stiffness, --damping"},
      {{"--mode21", "1,2,3"}, "modes are numbered 1 to 20"},
      {{"--interval", "0.5"}, "--interval is the time between impacts of --continuous"},
      {{"--continuous", "--interval", "0.002"}, "longer than a hit's force (0.002 s)"},
      {{"--continuous", "--double-hit", "1", "--interval", "0.02"}, "hit's force (0.022 s)"},
      {{"--continuous", "--samples", "100"}, "after the last sample"},
      {{"--continuous", "--hits", "1000", "--interval", "10"}, "more than 1048576"},
      {{"--hits", "2", "--force-file", "f.txt"}, "--force-file and --accel-file name"},
      {{"--table", "--accel-file", "a.txt"}, "--force-file and --accel-file name"},
      {{"--table=yes"}, "--table takes no value"},
      {{"--continuous=1"}, "--continuous takes no value"},
      {{"--shape1", "1,2", "--force-file", "accel1.txt"}, "two different files"},
  };
  for (const Case& c : cases) {
    std::string line;
    // Brackets around each argument make an empty argument visible in the trace, as in "[--mass]
    // []".
    for (const std::string& a : c.args) line += "[" + a + "] ";
    SCOPED_TRACE(line);
    // A fresh directory for each case lets the emptiness check see only this run's files.
    const TempDir dir;
    const Outcome run = make_records(dir.path(), c.args);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_status, 2);
    // The "make_records: " prefix must be there, in addition to the case's own text.
    EXPECT_NE(run.errors.find("make_records: "), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    // Nothing goes to standard output, so no description of the structure is printed before a
    // refusal.
    EXPECT_EQ(run.out, "");
    // Even a refusal found after the output names are parsed must leave no file or directory
    // behind.
    EXPECT_TRUE(is_empty_directory(dir.path())) << "no record is written";
  }
}

TEST(MakeRecords, HelpPrintsUsageAndWritesNothing) {
  for (const char* help : {"--help", "-h"}) {
    const TempDir dir;
    // Help wins over a bad value that comes before it: the status is 0 and nothing is reported as
    // an error.
    const Outcome run = make_records(dir.path(), {"--mass", "-2", help});  // even with bad values
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, "");
    // The list covers the option names, the file-name patterns with their K and R placeholders,
    // the CSV header and the printed accelerance formula. Only the presence of each is checked.
    for (const char* option : {"--out",
                               "--force-file",
                               "--accel-file",
                               "--rate",
                               "--samples",
                               "--mass",
                               "--stiffness",
                               "--damping",
                               "--mode2",
                               "--mode3",
                               "--pulse",
                               "--force",
                               "--delay",
                               "--noise-force",
                               "--noise-accel",
                               "--seed",
                               "--hits",
                               "--force-spread",
                               "--double-hit",
                               "--clip",
                               "--shapeR",
                               "--table",
                               "--continuous",
                               "--interval",
                               "hitK_force.txt",
                               "hitK_accel.txt",
                               "hitK_accel1.txt",
                               "hitK.csv",
                               "recording.csv",
                               "time_s,force_N,accel_m/s2",
                               "sum_r shape_r(p)*(jw)^2/(k_r - m_r w^2 + j c_r w)"})
      EXPECT_NE(run.out.find(option), std::string::npos) << option;
    EXPECT_TRUE(is_empty_directory(dir.path()));
  }
}

TEST(MakeRecords, PrintsWhatTheAnalysisShouldFind) {
  const TempDir dir;
  // The program is given one extra mode, so its first mode has the default values, as Mode{}
  // stands for in the list below.
  const Outcome run = make_records(dir.path(), {"--mode2", "0.5,2e6,40"});
  ASSERT_EQ(run.exit_status, 0) << run.errors;
  std::vector<Mode> modes = {Mode{}, Mode{0.5, 2e6, 40}};
  const auto fn = printed(run.out, "natural frequency fn");
  const auto zeta = printed(run.out, "damping ratio zeta");
  const auto fd = printed(run.out, "damped frequency fd");
  const auto compliance = printed(run.out, "static compliance 1/k");
  // Each quantity must appear once per mode, in mode order, as the indexing against modes shows.
  ASSERT_EQ(fn.size(), 2u) << run.out;
  ASSERT_EQ(zeta.size(), 2u);
  ASSERT_EQ(fd.size(), 2u);
  ASSERT_EQ(compliance.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const Mode& m = modes[i];
    const double wn = std::sqrt(m.stiffness / m.mass);
    // For mode 2, ωn = √(2e6/0.5) = 2000 rad/s, so fn ≈ 318.3 Hz and ζ = 40/(2·√(2e6·0.5)) =
    // 40/2000 = 0.02.
    const double z = m.damping / (2 * std::sqrt(m.stiffness * m.mass));
    // The tolerance is relative to each value, so one part in 100000 covers the rounding of six
    // significant digits.
    const double tolerance = 1e-5;  // six digits are printed
    EXPECT_NEAR(fn[i], wn / (2 * std::numbers::pi), tolerance * fn[i]);
    EXPECT_NEAR(zeta[i], z, tolerance * z);
    EXPECT_NEAR(fd[i], wn * std::sqrt(1 - z * z) / (2 * std::numbers::pi), tolerance * fd[i]);
    EXPECT_NEAR(compliance[i], 1 / m.stiffness, tolerance * compliance[i]);
  }
  const ImpactTest defaults;
  // These values are compared exactly, so the defaults must print without rounding. The record
  // length is samples / rate.
  EXPECT_EQ(printed(run.out, "sample rate").at(0), defaults.rate);
  EXPECT_EQ(printed(run.out, "record length").at(0), defaults.samples / defaults.rate);
  EXPECT_EQ(printed(run.out, "half-sine").at(0), defaults.pulse_length);
  EXPECT_EQ(printed(run.out, "peak force").at(0), defaults.force_peak);
}

TEST(MakeRecords, OptionsReachTheRecords) {
  struct Case {
    std::vector<std::string> args;
    // Each path is relative to the working directory and includes the --out folder when one is
    // given.
    const char* force_file;  // where the records are expected, in the working directory
    const char* accel_file;
    ImpactTest expected;
  };
  ImpactTest two_modes_noisy;
  two_modes_noisy.rate = 2000;
  two_modes_noisy.samples = 3000;
  two_modes_noisy.modes = {{2, 8e5, 60}, {0.25, 1.5e6, 30}};
  two_modes_noisy.pulse_length = 0.0015;
  two_modes_noisy.force_peak = 40;
  two_modes_noisy.delay = 0.01;
  two_modes_noisy.noise_force = 0.3;
  two_modes_noisy.noise_accel = 0.05;
  // The largest 64-bit seed must reach the records unchanged.
  two_modes_noisy.seed = 18446744073709551615u;
  // The second case mixes the separate and the "=" forms and sets every option that
  // two_modes_noisy holds.
  const Case cases[] = {
      {{}, "force.txt", "accel.txt", ImpactTest{}},
      {{"--out",
        "sub/dir",
        "--force-file",
        "hammer.dat",
        "--accel-file=response.dat",
        "--rate",
        "2000",
        "--samples=3000",
        "--mass",
        "2",
        "--stiffness",
        "8e5",
        "--damping",
        "60",
        "--mode2",
        "0.25,1.5e6,30",
        "--pulse",
        "0.0015",
        "--force",
        "40",
        "--delay=0.01",
        "--noise-force",
        "0.3",
        "--noise-accel",
        "0.05",
        "--seed",
        "18446744073709551615"},
       "sub/dir/hammer.dat",
       "sub/dir/response.dat",
       two_modes_noisy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.force_file);
    // A separate reference directory keeps write_records' files apart from the program's own.
    const TempDir dir, reference;
    const Outcome run = make_records(dir.path(), c.args);
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    // The reference files come from write_records with the expected test. Comparing them byte for
    // byte requires the program to format its records the same way.
    write_records(c.expected, reference / "force", reference / "accel");
    EXPECT_EQ(read_file(dir / c.force_file), read_file(reference / "force"));
    EXPECT_EQ(read_file(dir / c.accel_file), read_file(reference / "accel"));
  }
}

TEST(MakeRecords, UnwritableDirectoryExitsWithStatus1) {
  const TempDir dir;
  // A regular file named blocker makes it impossible to create blocker/records.
  write_file(dir / "blocker", "a file, not a directory");
  const Outcome run = make_records(dir.path(), {"--out", "blocker/records"});
  EXPECT_EQ(run.signal, 0);
  // A failure to write exits with status 1, not the 2 used for bad command lines.
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.errors.find("make_records: "), std::string::npos);
  EXPECT_NE(run.errors.find("blocker"), std::string::npos) << run.errors;
}

}  // namespace
}  // namespace vibfrf::examples
