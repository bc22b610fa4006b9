// The writes of output files, done on a thread of their own: while the system copies one buffer of
// a table into the file, the program prints the next. Internal to the streams.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vibfrf::textio::detail {

// One buffer on its way to its file: all n bytes written at the file's offset (again after an
// interruption), then, with cut_after, the file cut where they end. The stream leaves the buffer
// and the descriptor alone until it is done.
struct PendingWrite {
  int fd = -1;
  const char* data = nullptr;
  std::size_t n = 0;
  bool cut_after = false;
  std::uint64_t written = 0;  // the bytes the stream had written before, then after
  int error = 0;              // errno of the failure, 0 when there was none
  bool done = true;
};

// All n bytes written at the descriptor's offset (again after an interruption), `written` counting
// those that went out: 0, or errno of the failure.
int write_all(int fd, const char* data, std::size_t n, std::uint64_t& written) noexcept;
// The file cut at `size` (again after an interruption): 0, or errno of the failure.
int cut_at(int fd, std::uint64_t size) noexcept;

// Hands w to the writer thread. False when there is none and none can be made: then nothing was
// started, and the caller writes it itself.
bool start_in_background(PendingWrite& w) noexcept;

// Returns once w, which start_in_background took, is done.
void wait_until_done(PendingWrite& w) noexcept;

}  // namespace vibfrf::textio::detail
