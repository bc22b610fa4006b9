// The scanner's usual case in one pass over whole words: white space, then a number of the common
// shape, lexed and valued together. Everything else goes to the lexer (scan_lexer.hpp), which
// takes the same characters for the common shape too. Internal to the scanner.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "textio/number_basics.hpp"
#include "textio/scan.hpp"
#include "textio/scan_value.hpp"

namespace vibfrf::textio::detail {

// The common shape: an optional sign, up to seven digits, optionally a point and more digits (at
// most 19 from the first that is not zero), and optionally an 'e' or 'E', an optional sign and one
// to three digits. scan_common takes what the lexer takes for such a number and gives the value
// the full conversion gives; for every other text ("inf", "nan", "0x", no digit, more digits or
// exponent digits, an 'e' without its digits) and where the quick conversion declines, it returns
// nullptr, having stored nothing. It reads whole words without looking for an end: plain_room
// bytes from where the white space before the number starts must be in memory.
inline constexpr std::ptrdiff_t plain_room = 128;

// The top bit of each byte of x that is 10 or more: x is text XORed with ascii_zeros, so these
// are the bytes that are no digit. The low seven bits of each byte plus 0x76 reach the top bit
// exactly when they make 10 or more, and cannot carry into the next byte.
inline std::uint64_t non_digits(std::uint64_t x) {
  return (((x & 0x7F7F7F7F7F7F7F7FULL) + 0x7676767676767676ULL) | x) & 0x8080808080808080ULL;
}

// How many of the bytes of x, counted from the lowest, are digits (0 to 8).
inline int leading_digits(std::uint64_t x) { return std::countr_zero(non_digits(x)) / 8; }

// The value of eight digits held one per byte, the first in the lowest byte: pairs, then fours,
// then the eight, each step a multiplication that adds neighbouring lanes.
inline std::uint64_t eight_digits_value(std::uint64_t d) {
  d = d * 10 + (d >> 8);  // each even byte now holds a two-digit number
  d = (((d & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
       (((d >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
      32;
  return d;
}

// The value of the first n (0 to 8) digits of x: moved to the top bytes with zeros in front (in
// two shifts, as one of 64 bits is not defined).
inline std::uint64_t digits_value(std::uint64_t x, int n) {
  return eight_digits_value((x << (4 * (8 - n))) << (4 * (8 - n)));
}

// Passes the white space at p, blanks eight at a time; nullptr when it goes on over four words
// (the general route passes it then). Reads fewer than 40 bytes.
inline const char* skip_space_in_room(const char* p) {
  for (int word = 0; word < 4; ++word) {
    const int run = std::countr_zero(load_word(p) ^ blanks) / 8;
    p += run;
    if (run == 8) continue;
    if (!is_space(static_cast<unsigned char>(*p))) return p;
    ++p;  // a line end or a tab: passed, and on
  }
  return nullptr;
}

// The exponent notation of the tables, after the sign: a digit, a point, one to six digits, an 'e'
// or 'E', the exponent's sign and three digits, and no digit after them ("%15.6e" writes
// "1.234567e-003", "%12.4g" "1.234e-005" or "1.2e+003"). Two words, one from p and one from the
// 'e': the end of the number, with its digits and power of ten; nullptr for any other text.
inline const char* exponent_shape(const char* p, std::uint64_t& mantissa, int& e10) {
  const std::uint64_t w = load_word(p);
  if (static_cast<std::uint16_t>(w - 0x2E30) >= 10) return nullptr;  // a digit, then a point
  const std::uint64_t x = w ^ ascii_zeros;
  const int end = std::countr_zero(non_digits(x) & ~std::uint64_t{0xFFFF}) / 8;  // 2 to 8
  const std::uint64_t e = load_word(p + end);  // "e-005" and the byte after
  // 'e' or 'E' (which differ in one bit), '+' or '-', three digits, and no digit after them.
  const std::uint64_t sign = (e >> 8) & 0xFF;
  if (end == 2 || (e & 0xDF) != 'E' || (sign != '+' && sign != '-') ||
      (non_digits(e ^ ascii_zeros) & 0x0000808080800000ULL) != 0x0000800000000000ULL)
    return nullptr;
  // The point's byte dropped (the first digit moved up over it), and the bytes after the last
  // digit shifted out at the top.
  mantissa =
      eight_digits_value((((x & 0xFF) << 8) | (x & ~std::uint64_t{0xFFFF})) << (8 * (8 - end)));
  const std::uint64_t d = e ^ ascii_zeros;
  const int written =
      static_cast<int>(((d >> 16) & 0xFF) * 100 + ((d >> 24) & 0xFF) * 10 + ((d >> 32) & 0xFF));
  e10 = (sign == '-' ? -written : written) - (end - 2);
  return p + end + 5;
}

// The exponent after a number's digits, at the 'e' or 'E': an optional sign and one to three
// digits. Its end, with its value added to e10, or nullptr for other text.
inline const char* exponent_part(const char* q, int& e10) {
  const char* s = q + 1;
  const bool negative_exponent = *s == '-';
  s += (*s == '-' || *s == '+') ? 1 : 0;
  const std::uint64_t w = load_word(s) ^ ascii_zeros;
  const int n = leading_digits(w);
  if (n == 0 || n > 3) return nullptr;
  const std::uint64_t three = w << (8 * (3 - n));  // the digits moved to bytes 3 - n to 2
  const int written =
      static_cast<int>((three & 0xFF) * 100 + ((three >> 8) & 0xFF) * 10 + ((three >> 16) & 0xFF));
  e10 += negative_exponent ? -written : written;
  return s + n;
}

// Any other number of the common shape, after the sign.
inline const char* plain_shape(const char* p, std::uint64_t& mantissa, int& e10) {
  const std::uint64_t x = load_word(p) ^ ascii_zeros;
  std::uint64_t others = non_digits(x);
  const int whole = std::countr_zero(others) / 8;  // digits before the first other byte
  if (whole == 8) return nullptr;
  const char* q;
  if (((x >> (8 * whole)) & 0xFF) == ('.' ^ '0')) {
    // The point's byte is dropped by moving the whole digits up over it; the digits after it run
    // to the next other byte, and the bytes after the last digit are shifted out at the top.
    others &= others - 1;
    const int end = std::countr_zero(others) / 8;  // whole + 1 to 8
    if (end == 1) return nullptr;                  // a point alone
    const std::uint64_t lanes =
        ((x & low_bytes_mask(whole)) << 8) | (x & ~low_bytes_mask(whole + 1));
    const std::uint64_t digits_in_word = lanes << (8 * (8 - end));
    mantissa = eight_digits_value(digits_in_word);
    e10 = whole + 1 - end;
    q = p + end;
    if (end == 8 && is_digit(*q)) {  // the digits go on, in up to two more words
      // The significant digits so far: those from the first that is not zero. With more than
      // 19 in all the mantissa could wrap.
      int digits = 8 - std::countr_zero(digits_in_word) / 8;
      std::uint64_t w = load_word(q) ^ ascii_zeros;
      int n = leading_digits(w);
      if (n == 8) {
        mantissa = mantissa * 100000000 + eight_digits_value(w);
        digits += 8;
        e10 -= 8;
        q += 8;
        w = load_word(q) ^ ascii_zeros;
        n = leading_digits(w);
      }
      if (n == 8 || digits + n > 19) return nullptr;
      mantissa = mantissa * powers_of_ten[static_cast<std::size_t>(n)] + digits_value(w, n);
      e10 -= n;
      q += n;
    }
  } else {
    if (whole == 0 || (*(p + whole) | 0x20) == 'x') return nullptr;  // no digit, or "0x"
    mantissa = digits_value(x, whole);
    e10 = 0;
    q = p + whole;
  }
  if ((*q | 0x20) == 'e') q = exponent_part(q, e10);
  return q;
}

// T is double, float, or Discarded for a number that is read but not converted: then only the
// characters are found, and nothing is stored.
template <class T>
[[gnu::always_inline]] inline const char* scan_common(const char* p, T& out) {
  const bool negative = *p == '-';
  p += (*p == '-' || *p == '+') ? 1 : 0;
  std::uint64_t mantissa;
  int e10;
  const char* end = exponent_shape(p, mantissa, e10);
  if (end == nullptr) end = plain_shape(p, mantissa, e10);
  if constexpr (std::is_same_v<T, Discarded>) {
    return end;
  } else {
    T magnitude;
    if (end == nullptr || !decimal_value(mantissa, e10, magnitude)) return nullptr;
    out = negative ? -magnitude : magnitude;
    return end;
  }
}

}  // namespace vibfrf::textio::detail
