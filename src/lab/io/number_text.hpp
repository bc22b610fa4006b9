// Numbers as the shortest text that reads back to the same double ("0.1", "1e-05", "-nan").
#pragma once

#include <charconv>
#include <string>

namespace vibfrf::lab {

inline void append_number(std::string& out, double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  out.append(text, end);
}

inline std::string number_text(double value) {
  std::string text;
  append_number(text, value);
  return text;
}

}  // namespace vibfrf::lab
