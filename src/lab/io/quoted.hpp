// A field as an input message quotes it.
#pragma once

#include <string>
#include <string_view>

namespace vibfrf::lab {

// The field's first 40 characters in quotes, each control character as '?' (a NUL byte would end
// the message where it is printed), "..." when there is more.
inline std::string quoted(std::string_view field) {
  constexpr std::size_t shown = 40;
  std::string text = "'";
  for (const char c : field.substr(0, shown))
    text += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  return text + (field.size() > shown ? "...'" : "'");
}

}  // namespace vibfrf::lab
