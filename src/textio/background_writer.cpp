#include "textio/background_writer.hpp"

#include <pthread.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vibfrf::textio::detail {

int write_all(int fd, const char* data, std::size_t n, std::uint64_t& written) noexcept {
  while (n > 0) {
    const ssize_t done = ::write(fd, data, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += done;
    n -= static_cast<std::size_t>(done);
    written += static_cast<std::uint64_t>(done);
  }
  return 0;
}

int cut_at(int fd, std::uint64_t size) noexcept {
  int result;
  do {
    result = ::ftruncate(fd, static_cast<off_t>(size));
  } while (result != 0 && errno == EINTR);
  return result != 0 ? errno : 0;
}

namespace {

void perform(PendingWrite& w) noexcept {
  w.error = write_all(w.fd, w.data, w.n, w.written);
  if (w.error == 0 && w.cut_after) w.error = cut_at(w.fd, w.written);
}

// One thread that performs the writes in the order they were started.
class Writer {
 public:
  void start(PendingWrite& w) {
    {
      const std::lock_guard lock(mutex_);
      queue_.push_back(&w);
      w.done = false;
    }
    work_.notify_one();
  }

  void wait(PendingWrite& w) {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return w.done; });
  }

  void run() {
    for (;;) {
      PendingWrite* w;
      {
        std::unique_lock lock(mutex_);
        work_.wait(lock, [&] { return !queue_.empty(); });
        w = queue_.front();
        queue_.pop_front();
      }
      perform(*w);
      {
        const std::lock_guard lock(mutex_);
        w->done = true;
      }
      finished_.notify_all();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable finished_;
  std::deque<PendingWrite*> queue_;
};

// Made on first use and never destroyed: streams closed while the program exits still wait for
// their last buffer. A child process made by fork() has no writer thread; it makes its own, so a
// fork must come while no stream has a buffer on its way (the child would wait for it for ever).
// Streams are written from one thread, the program's; `writer` needs no lock for that.
Writer* writer = nullptr;
bool writer_unavailable = false;

Writer* the_writer() noexcept {
  if (writer != nullptr || writer_unavailable) return writer;
  try {
    auto* made = new Writer;
    try {
      std::thread(&Writer::run, made).detach();
    } catch (...) {
      delete made;
      throw;
    }
    writer = made;
    static const bool forget_in_children =
        ::pthread_atfork(nullptr, nullptr, [] { writer = nullptr; }) == 0;
    (void)forget_in_children;
  } catch (...) {
    writer_unavailable = true;  // no threads here: every write is done in place
  }
  return writer;
}

}  // namespace

bool start_in_background(PendingWrite& w) noexcept {
  Writer* const wr = the_writer();
  if (wr == nullptr) return false;
  try {
    wr->start(w);
    return true;
  } catch (...) {
    return false;
  }
}

void wait_until_done(PendingWrite& w) noexcept {
  if (writer != nullptr) writer->wait(w);
}

}  // namespace vibfrf::textio::detail
