// `vibfrf-lab convert`: dataset 58 records into text tables, and vibfrf's results into dataset 58.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace vibfrf::lab {

struct ConvertOptions {
  std::string input;        // FILE.uff
  std::string from_vibfrf;  // DIR holding vibfrf's H1.out and coherence.out
  std::string output;       // -o: DIR of the tables, or FILE.uff
  double response_scale = 1.0;
  std::string force_point = "1:+Z";
  std::string response_point = "2:+Z";
};

CLI::App* add_convert_command(CLI::App& program, ConvertOptions& options);

// Throws Failure with the status and message of what went wrong.
void run_convert(const ConvertOptions& options);

}  // namespace vibfrf::lab
