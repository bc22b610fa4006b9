// What the readers take as a number. The text layer's scanner reads as C's scanf does, and so
// takes whole some texts that are no number: an exponent's letter and sign without digits
// ("1.5e", "2E+", "0x1p-") and a hexadecimal prefix without digits ("0x."). The readers of
// vibfrf-lab refuse those.
#pragma once

#include <string_view>

namespace vibfrf::lab {

// `text` is what the scanner took whole as one number; true unless it is one of those.
inline bool is_complete_number(std::string_view text) {
  // The usual case: a text the scanner took whole that ends in a digit has a digit before any
  // exponent letter, and digits after it.
  if (!text.empty() && text.back() >= '0' && text.back() <= '9') return true;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto hex_digit = [&](char c) {
    return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  };
  const bool hex = text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (!hex && !text.empty() && !digit(text[0]) && text[0] != '.') return true;  // inf, nan
  if (hex) text.remove_prefix(2);
  const char marker = hex ? 'p' : 'e';  // either case
  std::size_t exponent = 0;
  bool mantissa_digit = false;
  for (; exponent < text.size() && (text[exponent] | 0x20) != marker; ++exponent)
    mantissa_digit = mantissa_digit || (hex ? hex_digit(text[exponent]) : digit(text[exponent]));
  if (!mantissa_digit) return false;
  if (exponent == text.size()) return true;
  std::string_view power = text.substr(exponent + 1);
  if (!power.empty() && (power.front() == '+' || power.front() == '-')) power.remove_prefix(1);
  return !power.empty();
}

}  // namespace vibfrf::lab
