// The text pieces of the fast number formatting (format_digits.hpp, format_table.hpp): the digits
// of a rounded value, the three-digit exponent, and the blanks of a field. They are built in whole
// words, the first character in the lowest byte; the layouts store whole words, and what a word
// writes past the piece it stands for is overwritten by what follows. Internal to the formatting.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "textio/number_basics.hpp"

namespace vibfrf::textio::detail {

// "0000" to "9999": the four characters of every number below 10^4 with zeros in front, the first
// in the lowest byte. 40 KB, read once for up to four digits of a rounded value.
inline constexpr auto four_digit_texts = [] {
  std::array<std::uint32_t, 10000> table{};
  for (std::uint32_t i = 0; i < table.size(); ++i) {
    table[i] = ('0' + i / 1000) | ('0' + i / 100 % 10) << 8 | ('0' + i / 10 % 10) << 16 |
               ('0' + i % 10) << 24;
  }
  return table;
}();

inline std::uint64_t four_digits(std::uint32_t value) { return four_digit_texts[value]; }

// The digits of a value rounded to P significant digits, as characters in two words, the first
// digit in the lowest byte and '0's after the last; and how many digits are left when trailing
// zeros are dropped (at least one).
struct DigitText {
  std::uint64_t first;   // characters 0 to 7
  std::uint64_t second;  // characters 8 to 15: the ninth digit when there is one, then '0's
  int kept;

  // The eight characters from `index` (0 to 9) on; past the sixteenth they are scratch.
  std::uint64_t from(int index) const {
    return static_cast<std::uint64_t>(((static_cast<uint128>(second) << 64) | first) >>
                                      (8 * index));
  }
  // The first digit, a point, and the next six digits: the head of the exponent notation.
  std::uint64_t head_with_point() const {
    return (first & 0xFF) | (std::uint64_t{'.'} << 8) | ((first & ~std::uint64_t{0xFF}) << 8);
  }
};

// `digits` holds the P digits, 10^(P-1) <= digits < 10^P (or 0).
template <int P>
[[gnu::always_inline]] inline DigitText digit_text(std::uint32_t digits) {
  static_assert(P >= 1 && P <= 9);
  std::uint64_t first;
  std::uint64_t second = ascii_zeros;
  if constexpr (P <= 4) {
    first = four_digits(digits * static_cast<std::uint32_t>(powers_of_ten[4 - P])) |
            (ascii_zeros << 32);
  } else if constexpr (P <= 8) {
    // The P digits and 8 - P zeros, in two groups of four.
    const std::uint32_t scaled = digits * static_cast<std::uint32_t>(powers_of_ten[8 - P]);
    first = four_digits(scaled / 10000) | (four_digits(scaled % 10000) << 32);
  } else {
    const std::uint32_t first_eight = digits / 10;
    first = four_digits(first_eight / 10000) | (four_digits(first_eight % 10000) << 32);
    second |= digits - first_eight * 10;
  }
  // The highest byte that is no '0' tells the last significant digit; "| 1" keeps one digit.
  int kept =
      8 - static_cast<int>(static_cast<unsigned>(std::countl_zero((first ^ ascii_zeros) | 1)) / 8);
  if constexpr (P > 8) {
    if ((second & 0xFF) != '0') kept = 9;
  }
  return {first, second, kept};
}

// "e+005", "e-300": the sign and three digits, always, for every exponent a double can have,
// each as the first five bytes of a word (the other three are zeros), so that it is one store.
inline constexpr int max_exponent_text = 330;
inline constexpr auto exponent_texts = [] {
  std::array<std::uint64_t, 2 * max_exponent_text + 1> table{};
  for (int x = -max_exponent_text; x <= max_exponent_text; ++x) {
    const int magnitude = x < 0 ? -x : x;
    const char text[5] = {'e', x < 0 ? '-' : '+', static_cast<char>('0' + magnitude / 100),
                          static_cast<char>('0' + magnitude / 10 % 10),
                          static_cast<char>('0' + magnitude % 10)};
    std::uint64_t word = 0;
    for (int i = 4; i >= 0; --i) word = (word << 8) | static_cast<unsigned char>(text[i]);
    table[static_cast<std::size_t>(x + max_exponent_text)] = word;
  }
  return table;
}();

inline std::uint64_t exponent_text(int exponent) {
  return exponent_texts[static_cast<std::size_t>(exponent + max_exponent_text)];
}

// Writes eight bytes; the exponent's five are the text.
inline char* put_exponent(char* out, int exponent) {
  store_word(out, exponent_text(exponent));
  return out + 5;
}

// Blanks over [out, out + width) in whole blocks of 16; with a constant width the loop unrolls to
// a store or two. The caller's room (max_number_chars) covers the excess for width <= 40.
inline void fill_blanks(char* out, int width) {
  for (int i = 0; i < width; i += 16) {
    store_word(out + i, blanks);
    store_word(out + i + 8, blanks);
  }
}

}  // namespace vibfrf::textio::detail
