// `vibfrf-lab average`: hits in, averaged spectra, FRFs, coherence and the hits table out.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace vibfrf::lab {

// The command line of `average`, as given.
struct AverageOptions {
  std::vector<std::string> force_files;
  std::vector<std::string> response_files;
  std::vector<std::string> table_files;
  std::string columns = "1,2,3";
  std::string output;
  std::string window = "rect";
  double force_window = 1.0;
  double exponential = 1.0;
  std::string form = "accelerance";
  std::string response_type = "acceleration";
  double force_scale = 1.0;
  double response_scale = 1.0;
  std::string reject = "auto";
  double double_hit = 0.1;
  // Universal files, the points written into frf.uff, and continuous recordings.
  std::vector<std::string> uff_files;
  std::string force_point = "1:+Z";
  std::vector<std::string> response_points;  // none given: 2:+Z
  bool continuous = false;
  double pretrigger = 0.01;
  std::string trigger = "10%";
  double length = 0;  // 0: the shortest interval between consecutive impacts
  double holdoff = 0.1;
};

// Adds the subcommand and its options, bound to `options`, to the program.
CLI::App* add_average_command(CLI::App& program, AverageOptions& options);

// Runs it; throws Failure with the status and message of what went wrong.
void run_average(const AverageOptions& options);

}  // namespace vibfrf::lab
