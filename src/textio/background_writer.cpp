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

void perform(PendingWrite& w) noexcept {
  const char* data = w.data;
  std::size_t n = w.n;
  while (n > 0) {
    const ssize_t done = ::write(w.fd, data, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      w.error = errno;
      return;
    }
    data += done;
    n -= static_cast<std::size_t>(done);
    w.written += static_cast<std::uint64_t>(done);
  }
  if (!w.cut_after) return;
  int result;
  do {
    result = ::ftruncate(w.fd, static_cast<off_t>(w.written));
  } while (result != 0 && errno == EINTR);
  if (result != 0) w.error = errno;
}

namespace {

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
// their last buffer. A child process made by fork() has no writer thread; it makes its own.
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
