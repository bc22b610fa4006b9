// Writing dataset 58 records: ASCII exactly in the fixed-width layout (80-column records, the
// field formats of records 6 to 11, values 6E13.5 in single precision and 4E20.12 in double), or
// binary 58b with its exact byte count. What parse_uff58 reads back is every field and every
// value: exactly in 58b, to the digits of the fields in ASCII. No I/O.
#pragma once

#include <span>
#include <string>

#include "lab/io/uff58.hpp"

namespace vibfrf::lab {

enum class UffEncoding {
  ascii,
  binary_little_endian,  // 58b, byte order 1
  binary_big_endian,     // 58b, byte order 2
};

// Appends one record, "    -1" to "    -1", with as many points as record.re holds (and
// record.im for complex ordinates, record.x for an uneven abscissa: as many). The abscissa of an
// uneven record is written in single precision, as the layout has it. Blank ID lines and names
// are written as "NONE"; longer text is cut to its field.
void append_uff58(std::string& out, const Uff58Record& record, UffEncoding encoding);

std::string uff58_text(std::span<const Uff58Record> records, UffEncoding encoding);

}  // namespace vibfrf::lab
