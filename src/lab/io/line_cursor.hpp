// The lines of a file in memory, walked by the readers of tables and universal files.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace vibfrf::lab {

// LF, CR LF and CR each end a line. The position of the next LF is kept until it is passed, so
// that a file of CR line ends is not searched to its end for every line.
class LineCursor {
 public:
  explicit LineCursor(std::string_view bytes, std::size_t lines_before = 0)
      : bytes_(bytes), line_(lines_before) {}

  bool next(std::string_view& line) {
    const std::size_t size = bytes_.size();
    if (pos_ >= size) return false;
    const char* const data = bytes_.data();
    if (!lf_known_ || next_lf_ < pos_) {
      const void* lf = std::memchr(data + pos_, '\n', size - pos_);
      next_lf_ = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) : size;
      lf_known_ = true;
    }
    const void* cr = std::memchr(data + pos_, '\r', next_lf_ - pos_);
    const std::size_t stop =
        cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - data) : next_lf_;
    line = bytes_.substr(pos_, stop - pos_);
    ++line_;
    pos_ = stop == size ? size : stop + 1;
    if (stop < size && data[stop] == '\r' && pos_ < size && data[pos_] == '\n') ++pos_;
    return true;
  }
  // Moves over `count` bytes of binary data from where the next line would begin.
  void skip_bytes(std::size_t count) {
    const char* const begin = bytes_.data() + pos_;
    line_ += static_cast<std::size_t>(std::count(begin, begin + count, '\n'));
    pos_ += count;
  }
  std::size_t line() const { return line_; }  // the number of the line last returned
  std::size_t offset() const { return pos_; }
  std::size_t remaining() const { return bytes_.size() - pos_; }
  const char* bytes_at_offset() const { return bytes_.data() + pos_; }
  // From the start of `line` (one that next returned) to the end of the bytes.
  std::string_view from(std::string_view line) const {
    return bytes_.substr(static_cast<std::size_t>(line.data() - bytes_.data()));
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
  std::size_t line_ = 0;
  std::size_t next_lf_ = 0;
  bool lf_known_ = false;
};

}  // namespace vibfrf::lab
