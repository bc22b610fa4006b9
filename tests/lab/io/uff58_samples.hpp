// Hand-written dataset 58 records for the reader's tests: the header lines as an export writes
// them, column by column, and raw binary values in either byte order, made without the writer.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace vibfrf::lab::samples {

// Records 1 to 11 of a time record of node 12, direction −Z, with the given record 7.
inline std::string header(const std::string& record7, const std::string& marker = "    58") {
  return "    -1\n" + marker +
         "\n"
         "Accelerometer 12-Z\n"
         "NONE\n"
         "03-MAR-26 10:15:00\n"
         "run 4\n"
         "NONE\n"
         "    1         7    0         0 NONE              12  -3 NONE               1   3\n" +
         record7 +
         "\n"
         "        17    0    0    0 Time                 s                   \n"
         "        12    0    0    0 Acceleration         m/s^2               \n"
         "         0    0    0    0 NONE                 NONE                \n"
         "         0    0    0    0 NONE                 NONE                \n";
}

inline const std::string closing = "    -1\n";

// The bytes of one value in the given byte order.
template <class T>
std::string raw(T value, bool big_endian) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  if (big_endian == (std::endian::native == std::endian::little))
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
  return std::string(bytes, sizeof(T));
}

// "    58b     1     2          11        4096     0     0           0           0"
inline std::string binary_marker(int byte_order, std::size_t bytes, int float_format = 2) {
  char line[96];
  std::snprintf(line, sizeof line, "    58b%6d%6d%12d%12zu%6d%6d%12d%12d", byte_order, float_format,
                11, bytes, 0, 0, 0, 0);
  return line;
}

}  // namespace vibfrf::lab::samples
