// Whole input files in memory: the readers parse the bytes where they lie, without a copy per
// line or record.
#pragma once

#include <filesystem>
#include <string>

namespace vibfrf::lab {

// The bytes of a regular file. Throws an input Failure naming the file when it is missing, is
// not a regular file (a folder, a device, a FIFO: reading those could wait forever), or cannot
// be read.
std::string read_file_bytes(const std::filesystem::path& file);

}  // namespace vibfrf::lab
