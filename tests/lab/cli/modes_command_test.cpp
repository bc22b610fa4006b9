// `vibfrf-lab modes` run as a user runs it: on `average`'s results of simulated hits, on tables
// of known FRFs; its files, its console, and its exit statuses.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "lab_run.hpp"
#include "modal/known_structures.hpp"
#include "temp_dir.hpp"

namespace vibfrf::lab {
namespace {

using vibfrf::testing::RunResult;
using vibfrf::testing::TempDir;
using vibfrf::testing::read_file;
using vibfrf::testing::run_lab;
using vibfrf::testing::write_file;

// The modes a program printed: each "fn ... zeta" pair found by `pattern`, in order.
std::vector<std::pair<double, double>> printed_modes(const std::string& text, const std::regex& pattern) {
  std::vector<std::pair<double, double>> modes;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
    modes.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  return modes;
}

std::vector<std::string> data_rows(const std::string& table) {
  std::vector<std::string> rows;
  std::istringstream in(table);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') rows.push_back(line);
  return rows;
}

std::size_t fields(const std::string& row) {
  std::istringstream in(row);
  std::size_t n = 0;
  for (std::string f; in >> f;) ++n;
  return n;
}

TEST(ModesCommand, FindsTheModesMakeRecordsSimulated) {
  // Five hits of a two-mode structure with noise on the response, averaged, then fitted.
  TempDir dir;
  std::string truth;
  std::vector<std::string> average = {"average", "--force"};
  std::vector<std::string> responses = {"--response"};
  for (int k = 1; k <= 5; ++k) {
    const std::string n = std::to_string(k);
    const RunResult made = vibfrf::testing::run_command(
        dir.path(), MAKE_RECORDS_PROGRAM,
        {"--mode2", "0.5,3.2e6,60", "--force", std::to_string(70 + 10 * k), "--noise-accel", "0.05",
         "--seed", n, "--force-file", "hit" + n + "_force.txt", "--accel-file", "hit" + n + "_accel.txt"},
        {});
    ASSERT_EQ(made.exit_status, 0) << made.errors;
    truth = made.transcript;
    average.push_back("hit" + n + "_force.txt");
    responses.push_back("hit" + n + "_accel.txt");
  }
  average.insert(average.end(), responses.begin(), responses.end());
  average.insert(average.end(), {"-o", "out"});
  const RunResult averaged = run_lab(dir.path(), average);
  ASSERT_EQ(averaged.exit_status, 0) << averaged.errors;

  const RunResult r = run_lab(dir.path(), {"modes", "out/H1.txt", "--band", "20:500", "-o", "out/modes"});
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  const auto expected = printed_modes(
      truth, std::regex(R"(natural frequency fn +([0-9.e+-]+) Hz\n +damping ratio zeta +([0-9.e+-]+))"));
  const auto found = printed_modes(r.transcript, std::regex(R"(\n[0-9]+ +([0-9.e+-]+) +([0-9.e+-]+) +[0-9.]+ +[0-9]+)"));
  ASSERT_EQ(expected.size(), 2u) << truth;
  ASSERT_EQ(found.size(), 2u) << r.transcript;
  for (std::size_t m = 0; m < 2; ++m) {
    SCOPED_TRACE("mode " + std::to_string(m + 1) + "\n" + r.transcript);
    EXPECT_NEAR(found[m].first, expected[m].first, 5e-4 * expected[m].first);
    EXPECT_NEAR(found[m].second, expected[m].second, 0.03 * expected[m].second);
  }
  EXPECT_NE(r.transcript.find("fit error: response "), std::string::npos) << r.transcript;
  const std::vector<std::string> modes = data_rows(read_file(dir / "out/modes/modes.txt"));
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(fields(modes[0]), 5u);  // mode, fn, zeta, re, im
  for (const char* name : {"stabilisation.txt", "synthesis.txt"})
    EXPECT_TRUE(std::filesystem::exists(dir / "out/modes" / name)) << name;
  EXPECT_FALSE(std::filesystem::exists(dir / "out/modes/mac.txt"));  // one FRF
}

// The MAC of two complex vectors, written out here rather than taken from the program.
double mac_of(const std::vector<Complex>& a, const std::vector<Complex>& b) {
  Complex cross{};
  double aa = 0, bb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    cross += std::conj(a[i]) * b[i];
    aa += std::norm(a[i]);
    bb += std::norm(b[i]);
  }
  return std::norm(cross) / (aa * bb);
}

TEST(ModesCommand, ResiduesOfThreePointsAreTheShapesMakeRecordsGave) {
  // Five hits at three response points in one table each, averaged into one H1.txt of three
  // FRFs, then fitted.
  TempDir dir;
  const std::vector<std::vector<double>> shapes = {{1.0, 0.6, -0.4}, {0.5, -1.0, 0.8}};
  const RunResult made = vibfrf::testing::run_command(
      dir.path(), MAKE_RECORDS_PROGRAM,
      {"--hits", "5", "--mode2", "0.5,3.2e6,60", "--shape1", "1,0.6,-0.4", "--shape2", "0.5,-1,0.8",
       "--noise-accel", "0.05", "--table"},
      {});
  ASSERT_EQ(made.exit_status, 0) << made.errors;
  const RunResult averaged = run_lab(dir.path(), {"average", "--table", "hit1.csv", "hit2.csv", "hit3.csv", "hit4.csv",
                                                  "hit5.csv", "--columns", "1,2,3,4,5", "-o", "out"});
  ASSERT_EQ(averaged.exit_status, 0) << averaged.errors;
  const RunResult r = run_lab(dir.path(), {"modes", "out/H1.txt", "--band", "20:500", "-o", "out/modes"});
  ASSERT_EQ(r.exit_status, 0) << r.errors;

  const std::vector<std::string> rows = data_rows(read_file(dir / "out/modes/modes.txt"));
  ASSERT_EQ(rows.size(), 2u) << r.transcript;
  std::vector<std::vector<Complex>> residues;
  for (const std::string& row : rows) {
    std::istringstream in(row);
    double mode = 0, fn = 0, zeta = 0, re = 0, im = 0;
    in >> mode >> fn >> zeta;
    std::vector<Complex> vector;
    while (in >> re >> im) vector.emplace_back(re, im);
    ASSERT_EQ(vector.size(), 3u) << row;
    residues.push_back(vector);
  }
  for (std::size_t m = 0; m < 2; ++m) {
    const std::vector<Complex> shape(shapes[m].begin(), shapes[m].end());
    EXPECT_GE(mac_of(residues[m], shape), 0.99) << "mode " << m + 1;
  }
  // The auto-MAC is that of the shapes themselves: not the identity, as these are not orthogonal.
  const std::vector<std::string> mac = data_rows(read_file(dir / "out/modes/mac.txt"));
  ASSERT_EQ(mac.size(), 2u);
  double i = 0, m11 = 0, m12 = 0;
  ASSERT_EQ(std::sscanf(mac[0].c_str(), "%lf %lf %lf", &i, &m11, &m12), 3);
  const std::vector<Complex> first(shapes[0].begin(), shapes[0].end()), second(shapes[1].begin(), shapes[1].end());
  EXPECT_NEAR(m12, mac_of(first, second), 0.01);
}

// A table of known FRFs with the given header lines, the numbers in the shortest text.
std::string frf_table(const known::KnownFrfs& frfs, const std::string& header) {
  std::string text = header;
  const auto add = [&text](double v) {
    char buffer[32];
    text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
  };
  for (std::size_t k = 0; k < frfs.frequency_hz.size(); ++k) {
    add(frfs.frequency_hz[k]);
    for (const std::vector<Complex>& frf : frfs.values) {
      text += ' ';
      add(frf[k].real());
      text += ' ';
      add(frf[k].imag());
    }
    text += '\n';
  }
  return text;
}

const std::string three_point_header =
    "# vibfrf-lab average: H1 = Gfx/Gff\n# form: mobility\n# units: (m/s)/N\n"
    "# exponential sigma: 4 1/s\n# responses: a b c\n# f_Hz re_a im_a re_b im_b re_c im_c\n";

// Three points of a structure with orthogonal shapes, in mobility, windowed with σ = 4 1/s.
void write_three_points(const TempDir& dir, const std::string& name) {
  const std::vector<known::KnownMode> modes = {{120, 0.02, {1, 1, 1}}, {330, 0.01, {1, 0, -1}}};
  known::KnownFrfs frfs = known::known_frfs(known::with_added_decay(modes, 4.0), 1, 0, 512, 0.5);
  write_file(dir / name, frf_table(frfs, three_point_header));
}

TEST(ModesCommand, WritesEveryTableForThreePoints) {
  TempDir dir;
  write_three_points(dir, "H1.txt");
  const RunResult r = run_lab(dir.path(), {"modes", "H1.txt", "-o", "fit"});
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  EXPECT_NE(r.transcript.find("exponential sigma 4 1/s (from the input's header) taken out"), std::string::npos)
      << r.transcript;
  EXPECT_NE(r.transcript.find("fit error: a "), std::string::npos) << r.transcript;

  const std::string modes = read_file(dir / "fit/modes.txt");
  EXPECT_NE(modes.find("\n# form: mobility\n"), std::string::npos) << modes;
  EXPECT_NE(modes.find("\n# exponential sigma: 4 1/s\n"), std::string::npos) << modes;
  EXPECT_NE(modes.find("\n# band: 0.5 to 512 Hz, 1024 lines\n"), std::string::npos) << modes;
  EXPECT_NE(modes.find("\n# mode fn_Hz zeta re_a im_a re_b im_b re_c im_c\n"), std::string::npos) << modes;
  const std::vector<std::string> rows = data_rows(modes);
  ASSERT_EQ(rows.size(), 2u);
  double mode = 0, fn = 0, zeta = 0;
  ASSERT_EQ(std::sscanf(rows[1].c_str(), "%lf %lf %lf", &mode, &fn, &zeta), 3);
  EXPECT_NEAR(fn, 330, 330 * 5e-4);
  EXPECT_NEAR(zeta, 0.01, 0.01 * 0.05);

  const std::vector<std::string> synthesis = data_rows(read_file(dir / "fit/synthesis.txt"));
  ASSERT_EQ(synthesis.size(), 1024u);
  EXPECT_EQ(fields(synthesis[0]), 7u);
  EXPECT_EQ(synthesis[0].substr(0, 4), "0.5 ");

  const std::vector<std::string> diagram = data_rows(read_file(dir / "fit/stabilisation.txt"));
  ASSERT_FALSE(diagram.empty());
  for (const std::string& row : diagram) {
    ASSERT_EQ(fields(row), 4u) << row;
    EXPECT_TRUE(row.ends_with(" yes") || row.ends_with(" no")) << row;
  }
  EXPECT_NE(read_file(dir / "fit/mac.txt").find("\n# mode mac_1 mac_2\n"), std::string::npos);
  const std::vector<std::string> mac = data_rows(read_file(dir / "fit/mac.txt"));
  ASSERT_EQ(mac.size(), 2u);
  double i = 0, m11 = 0, m12 = 0, m21 = 0, m22 = 0;
  ASSERT_EQ(std::sscanf(mac[0].c_str(), "%lf %lf %lf", &i, &m11, &m12), 3);
  ASSERT_EQ(std::sscanf(mac[1].c_str(), "%lf %lf %lf", &i, &m21, &m22), 3);
  EXPECT_NEAR(m11, 1, 1e-12);
  EXPECT_NEAR(m22, 1, 1e-12);
  EXPECT_LT(m12, 0.01);
  EXPECT_EQ(m12, m21);
}

TEST(ModesCommand, TablesOfAnEarlierRunThatThisOneDoesNotWriteGo) {
  TempDir dir;
  write_three_points(dir, "H1.txt");
  ASSERT_EQ(run_lab(dir.path(), {"modes", "H1.txt", "-o", "fit"}).exit_status, 0);
  ASSERT_TRUE(std::filesystem::exists(dir / "fit/mac.txt"));
  // Peak picking draws no stabilisation diagram; one FRF has no auto-MAC.
  known::KnownFrfs one = known::known_frfs({{120, 0.02}, {330, 0.01}}, 2, 0, 512, 0.5);
  write_file(dir / "one.txt", frf_table(one, ""));
  const RunResult r = run_lab(dir.path(), {"modes", "one.txt", "--method", "peak", "-o", "fit"});
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  EXPECT_NE(r.transcript.find("modes: peak picking; 1 FRF, accelerance"), std::string::npos) << r.transcript;
  EXPECT_EQ(data_rows(read_file(dir / "fit/modes.txt")).size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(dir / "fit/stabilisation.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir / "fit/mac.txt"));
}

TEST(ModesCommand, CommandLineErrorsGiveStatus2) {
  TempDir dir;
  write_three_points(dir, "H1.txt");
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    std::string message;
  };
  const Row rows[] = {
      {"no file", {"modes", "-o", "out"}, "files is required"},
      {"no output", {"modes", "H1.txt"}, "--output is required"},
      {"band reversed", {"modes", "H1.txt", "--band", "500:20", "-o", "out"}, "--band"},
      {"band not numbers", {"modes", "H1.txt", "--band", "low:high", "-o", "out"}, "FMIN:FMAX"},
      {"band negative", {"modes", "H1.txt", "--band", "-5:20", "-o", "out"}, "--band"},
      {"order 1", {"modes", "H1.txt", "--max-order", "1", "-o", "out"}, "--max-order"},
      {"order 500", {"modes", "H1.txt", "--max-order", "500", "-o", "out"}, "--max-order"},
      {"modes 0", {"modes", "H1.txt", "--modes", "0", "-o", "out"}, "--modes"},
      {"method", {"modes", "H1.txt", "--method", "circle", "-o", "out"}, "--method"},
      {"sigma negative", {"modes", "H1.txt", "--sigma", "-1", "-o", "out"}, "--sigma"},
      {"form", {"modes", "H1.txt", "--form", "inertance", "-o", "out"}, "--form"},
      {"unknown option", {"modes", "H1.txt", "--order", "20", "-o", "out"}, "--order"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const RunResult r = run_lab(dir.path(), row.arguments);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_NE(r.errors.find(row.message), std::string::npos) << r.errors;
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
  }
}

TEST(ModesCommand, InputAndOutputErrorsLeaveEarlierResultsAsTheyWere) {
  TempDir dir;
  write_three_points(dir, "H1.txt");
  ASSERT_EQ(run_lab(dir.path(), {"modes", "H1.txt", "-o", "fit"}).exit_status, 0);
  const std::string earlier = read_file(dir / "fit/modes.txt");

  known::KnownFrfs other = known::known_frfs({{120, 0.02, {1, 1, 1}}}, 1, 0, 256, 0.5);
  write_file(dir / "shorter.txt", frf_table(other, three_point_header));
  write_file(dir / "receptance.txt",
             frf_table(known::known_frfs({{120, 0.02, {1}}}, 0, 0, 512, 0.5),
                       "# form: receptance\n# exponential sigma: 4 1/s\n"));
  write_file(dir / "unwindowed.txt", frf_table(known::known_frfs({{120, 0.02, {1}}}, 1, 0, 512, 0.5),
                                               "# form: mobility\n# exponential sigma: 0 1/s\n"));
  write_file(dir / "header_only.txt", three_point_header);
  write_file(dir / "frf.uff", "    -1\n    58\n");
  write_file(dir / "bad_line.txt", "1 2 3\n2 4 5\n3 six 7\n");
  std::filesystem::create_directory(dir / "folder.txt");
  write_file(dir / "plain_file", "x");
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string message;
  };
  const Row rows[] = {
      {"missing", {"missing.txt"}, 3, "missing.txt: No such file or directory"},
      {"a folder", {"folder.txt"}, 3, "folder.txt: not a regular file"},
      {"no frequencies", {"header_only.txt"}, 3, "header_only.txt: holds no frequency lines"},
      {"malformed line", {"bad_line.txt"}, 3, "bad_line.txt, line 3: 'six' is not a number"},
      {"band outside the data", {"H1.txt", "--band", "600:700"}, 3,
       "H1.txt (FRF 1): the band 600 Hz to 700 Hz lies outside its lines (0 Hz to 512 Hz)"},
      {"no line in the band", {"H1.txt", "--band", "100.1:101.4"}, 3,
       "H1.txt (FRF 1): the band 100.1 Hz to 101.4 Hz holds 2 lines above 0 Hz with a finite value in every "
       "FRF; a fit needs at least 8 (widen --band)"},
      {"other lines", {"H1.txt", "shorter.txt"}, 3,
       "shorter.txt (FRF 1): holds 513 lines from 0 Hz to 256 Hz but H1.txt (FRF 1) holds 1025 lines"},
      {"other form", {"H1.txt", "receptance.txt"}, 3,
       "receptance.txt: holds receptance but H1.txt (FRF 1) holds mobility; the FRFs of a fit must be of one form"},
      {"--form against the header", {"H1.txt", "--form", "receptance"}, 3,
       "H1.txt (FRF 1): states the form mobility, but --form says receptance"},
      {"other sigma", {"H1.txt", "unwindowed.txt"}, 3,
       "unwindowed.txt: was windowed with exponential sigma 0 1/s but H1.txt (FRF 1) with 4 1/s"},
      {"dataset 58", {"frf.uff"}, 3, "frf.uff: is a dataset 58 (UFF) file"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> arguments = {"modes"};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    arguments.insert(arguments.end(), {"-o", "fit"});
    const RunResult r = run_lab(dir.path(), arguments);
    EXPECT_EQ(r.exit_status, row.status);
    EXPECT_NE(r.errors.find("vibfrf-lab: " + row.message), std::string::npos) << r.errors;
    EXPECT_EQ(read_file(dir / "fit/modes.txt"), earlier);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "fit")) files += entry.is_regular_file();
    EXPECT_EQ(files, 4u);  // modes, synthesis, stabilisation, mac: no temporary file left
  }
  const RunResult r = run_lab(dir.path(), {"modes", "H1.txt", "-o", "plain_file"});
  EXPECT_EQ(r.exit_status, 4);
  EXPECT_NE(r.errors.find("vibfrf-lab: plain_file: is not a folder"), std::string::npos) << r.errors;
}

}  // namespace
}  // namespace vibfrf::lab
