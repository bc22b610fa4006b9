// What ends a vibfrf-lab command early: a message for standard error and the exit status it gives.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vibfrf::lab {

enum class ExitStatus : int {
  done = 0,
  command_line = 2,  // an unknown option, a missing or bad value
  input = 3,         // an input that cannot be used
  output = 4,        // an output that cannot be written
};

class Failure : public std::runtime_error {
 public:
  Failure(ExitStatus status, const std::string& message)
      : std::runtime_error(message), status_(status) {}
  ExitStatus status() const { return status_; }

 private:
  ExitStatus status_;
};

// An input that cannot be used. `where` names the file, with its line or record when one is to
// blame (see at_line); `reason` says what is wrong.
inline Failure input_error(std::string_view where, std::string_view reason) {
  return Failure(ExitStatus::input, std::string(where) + ": " + std::string(reason));
}

inline Failure output_error(std::string_view where, std::string_view reason) {
  return Failure(ExitStatus::output, std::string(where) + ": " + std::string(reason));
}

inline Failure command_line_error(std::string_view message) {
  return Failure(ExitStatus::command_line, std::string(message));
}

// "force.txt, line 12", the place an input message names.
inline std::string at_line(const std::filesystem::path& file, std::size_t line) {
  return file.string() + ", line " + std::to_string(line);
}

}  // namespace vibfrf::lab
