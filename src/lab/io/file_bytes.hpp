// Whole input files in memory: the readers parse the bytes where they lie, without a copy per
// line or record.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

namespace vibfrf::lab {

// The bytes of a file, held as they were read (not first cleared: a file of a gigabyte is
// written into memory once).
class FileBytes {
 public:
  FileBytes() = default;
  std::string_view view() const { return {data_.get(), size_}; }
  operator std::string_view() const { return view(); }  // NOLINT: used where text is read
  std::size_t size() const { return size_; }

  // Gives back the memory of a block made for `capacity` bytes.
  struct Release {
    std::size_t capacity = 0;
    void operator()(char* block) const noexcept;
  };
  using Block = std::unique_ptr<char[], Release>;
  // A block of `capacity` bytes, not cleared.
  static Block make_block(std::size_t capacity);
  FileBytes(Block data, std::size_t size) : data_(std::move(data)), size_(size) {}

 private:
  Block data_;
  std::size_t size_ = 0;
};

// The bytes of a regular file. Throws an input Failure naming the file when it is missing, is
// not a regular file (a folder, a device, a FIFO: reading those could wait forever), or cannot
// be read.
FileBytes read_file_bytes(const std::filesystem::path& file);

}  // namespace vibfrf::lab
