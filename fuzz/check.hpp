// What the fuzz targets share besides the test kit (temp_dir.hpp, console_capture.hpp): a failed
// check ends the run at once with a message, so that the fuzzer keeps the input and the
// regression run fails.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console_capture.hpp"
#include "temp_dir.hpp"

namespace vibfrf::fuzz {

[[noreturn]] inline void fail(const char* condition, const char* file, int line,
                              const std::string& detail) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n%s\n", file, line, condition, detail.c_str());
  std::abort();
}

}  // namespace vibfrf::fuzz

#define FUZZ_CHECK(condition, detail) \
  ((condition) ? static_cast<void>(0) \
               : ::vibfrf::fuzz::fail(#condition, __FILE__, __LINE__, (detail)))
