#include "lab/io/file_bytes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lab/failure.hpp"

namespace vibfrf::lab {
namespace {

// Closes the descriptor on every way out.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

FileBytes read_file_bytes(const std::filesystem::path& file) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer before it is found to be no file.
  Descriptor in{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (in.fd < 0) throw input_error(file.string(), std::strerror(errno));
  struct stat st;
  if (::fstat(in.fd, &st) != 0) throw input_error(file.string(), std::strerror(errno));
  if (!S_ISREG(st.st_mode)) throw input_error(file.string(), "not a regular file");
  // One byte more than the file holds, so that its end is seen without growing the buffer.
  std::size_t capacity = static_cast<std::size_t>(st.st_size) + 1;
  auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
  std::size_t done = 0;
  for (;;) {
    if (done == capacity) {  // the file grew while it was read
      const std::size_t larger = capacity + capacity / 2 + 65536;
      auto grown = std::make_unique_for_overwrite<char[]>(larger);
      std::memcpy(grown.get(), bytes.get(), done);
      bytes = std::move(grown);
      capacity = larger;
    }
    const ssize_t n = ::read(in.fd, bytes.get() + done, capacity - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      throw input_error(file.string(), std::string("cannot be read: ") + std::strerror(errno));
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return FileBytes(std::move(bytes), done);
}

}  // namespace vibfrf::lab
