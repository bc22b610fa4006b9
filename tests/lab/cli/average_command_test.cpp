// `vibfrf-lab average` run as a user runs it: its files, its summary, and its exit statuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lab_run.hpp"
#include "records.hpp"
#include "temp_dir.hpp"

namespace vibfrf::lab {
namespace {

using testing::RunResult;
using testing::TempDir;
using testing::run_lab;

const std::vector<std::string> result_files = {"H1.txt",    "H2.txt",        "Hv.txt",  "H1_mp.txt",
                                               "H2_mp.txt", "Hv_mp.txt",     "Gff.txt", "Gxx.txt",
                                               "Gfx.txt",   "coherence.txt", "hits.txt"};

// Three hits of the default structure with a little noise, as vibfrf's pair files.
void write_hits(const TempDir& dir) {
  for (int k = 1; k <= 3; ++k) {
    examples::ImpactTest test;
    test.force_peak = 80.0 + 10.0 * k;
    test.noise_accel = 0.2;
    test.seed = static_cast<std::uint64_t>(k);
    examples::write_records(test, dir / ("hit" + std::to_string(k) + "_force.txt"),
                            dir / ("hit" + std::to_string(k) + "_accel.txt"));
  }
}

std::vector<std::string> pair_arguments() {
  return {"average", "--force", "hit1_force.txt", "hit2_force.txt", "hit3_force.txt", "--response",
          "hit1_accel.txt", "hit2_accel.txt", "hit3_accel.txt", "-o", "out"};
}

TEST(AverageCommand, WritesEveryResultFile) {
  TempDir dir;
  write_hits(dir);
  const RunResult r = run_lab(dir.path(), pair_arguments());
  EXPECT_EQ(r.exit_status, 0) << r.errors;
  EXPECT_NE(r.transcript.find("hits: 3 read, 3 used"), std::string::npos) << r.transcript;
  for (const std::string& name : result_files) EXPECT_TRUE(std::filesystem::exists(dir / "out" / name)) << name;
}

TEST(AverageCommand, CommandLineErrorsGiveStatus2) {
  TempDir dir;
  write_hits(dir);
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    std::string message;
  };
  const Row rows[] = {
      {"no subcommand", {}, "A subcommand is required"},
      {"unknown option", {"average", "--frobnicate", "-o", "out"}, "--frobnicate"},
      {"no output", {"average", "--table", "a.csv"}, "--output is required"},
      {"no input", {"average", "-o", "out"}, "no input"},
      {"force without response", {"average", "--force", "hit1_force.txt", "-o", "out"}, "--response"},
      {"unequal counts",
       {"average", "--force", "hit1_force.txt", "hit2_force.txt", "--response", "hit1_accel.txt", "-o", "out"},
       "--force names 2 files but --response 1"},
      {"window", {"average", "--table", "a.csv", "--window", "flat", "-o", "out"}, "--window"},
      {"force window 0", {"average", "--table", "a.csv", "--force-window", "0", "-o", "out"}, "--force-window"},
      {"exponential above 1", {"average", "--table", "a.csv", "--exponential", "1.5", "-o", "out"}, "--exponential"},
      {"scale 0", {"average", "--table", "a.csv", "--force-scale", "0", "-o", "out"}, "--force-scale"},
      {"columns", {"average", "--table", "a.csv", "--columns", "1,2", "-o", "out"}, "--columns"},
      {"table and pairs",
       {"average", "--table", "a.csv", "--force", "hit1_force.txt", "--response", "hit1_accel.txt", "-o", "out"},
       "excludes"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const RunResult r = run_lab(dir.path(), row.arguments);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_NE(r.errors.find(row.message), std::string::npos) << r.errors;
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
  }
}

}  // namespace
}  // namespace vibfrf::lab
