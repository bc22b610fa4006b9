// The small pieces that the number conversions of the text layer share, printing and scanning
// alike: powers of ten, the 128-bit integer, floor(log10(2^n)), whole-word loads and stores, and
// the character tests. Internal to the text layer.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vibfrf::textio::detail {

static_assert(std::endian::native == std::endian::little,
              "the word loads and stores put the first character in the lowest byte");

__extension__ typedef unsigned __int128 uint128;

// 10^0 to 10^19, every power of ten below 2^64.
inline constexpr auto powers_of_ten = [] {
  std::array<std::uint64_t, 20> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

// The powers of ten that a double holds exactly, 10^0 to 10^22, and a float, 10^0 to 10^10.
inline constexpr int max_exact_double_power = 22;
inline constexpr int max_exact_float_power = 10;
inline constexpr auto exact_double_powers = [] {
  std::array<double, max_exact_double_power + 1> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;  // each exact
  return powers;
}();
inline constexpr auto exact_float_powers = [] {
  std::array<float, max_exact_float_power + 1> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

// 10^e as a multiplier and a divisor, one of them 1, for -max_power <= e <= max_power (entry
// e + max_power): x * 10^e is (x * multiplier) / divisor, rounded once.
template <class T>
struct ExactFactor {
  T multiplier;
  T divisor;
};
template <class T, std::size_t N>
constexpr auto exact_factors(const std::array<T, N>& powers) {
  constexpr int max_power = static_cast<int>(N) - 1;
  std::array<ExactFactor<T>, 2 * N - 1> factors{};
  for (int e = -max_power; e <= max_power; ++e) {
    const T power = powers[static_cast<std::size_t>(e < 0 ? -e : e)];
    factors[static_cast<std::size_t>(e + max_power)] =
        e < 0 ? ExactFactor<T>{1, power} : ExactFactor<T>{power, 1};
  }
  return factors;
}
inline constexpr auto exact_double_factors = exact_factors(exact_double_powers);
inline constexpr auto exact_float_factors = exact_factors(exact_float_powers);

// floor(log10(2^n)), exact for |n| <= 1650.
constexpr int floor_log10_pow2(int n) { return (n * 78913) >> 18; }

// Eight bytes as one word, the first byte in the lowest; and back.
inline std::uint64_t load_word(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
inline void store_word(char* p, std::uint64_t w) { std::memcpy(p, &w, 8); }

// The low n bytes (0 to 8) of a word set.
inline constexpr auto low_byte_masks = [] {
  std::array<std::uint64_t, 9> masks{};
  for (std::size_t n = 1; n < masks.size(); ++n) masks[n] = (masks[n - 1] << 8) | 0xFF;
  return masks;
}();
inline std::uint64_t low_bytes_mask(int n) { return low_byte_masks[static_cast<unsigned>(n)]; }

// Eight blanks, and eight '0' characters. Text XORed with ascii_zeros has the values of its
// digits (0 to 9) in their bytes, and 10 or more in every other byte.
inline constexpr std::uint64_t blanks = 0x2020202020202020ULL;
inline constexpr std::uint64_t ascii_zeros = 0x3030303030303030ULL;

constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }
constexpr bool is_hex_digit(int c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// The lower-case letter of an ASCII letter; any other character as it is.
constexpr int lower(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

}  // namespace vibfrf::textio::detail
