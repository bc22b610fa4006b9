// Runs the built vibfrf-lab as a user would, with its arguments, in a directory.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "run_program.hpp"

namespace vibfrf::testing {

inline std::filesystem::path lab_program() { return VIBFRF_LAB_PROGRAM; }

inline RunResult run_lab(const std::filesystem::path& dir,
                         const std::vector<std::string>& arguments,
                         std::chrono::milliseconds timeout = std::chrono::seconds(120)) {
  return run_command(dir, lab_program(), arguments, {}, timeout);
}

}  // namespace vibfrf::testing
