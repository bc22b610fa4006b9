// Independent tasks over the machine's cores: reading the files of many hits, building the text of
// many tables. Each task writes only its own slot of the results.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <limits>
#include <thread>
#include <vector>

namespace vibfrf::lab {

// Runs task(i) for i = 0 … count − 1 on up to as many threads as the machine has cores, and at
// most `max_threads` (the calling thread among them). When tasks throw, the exception of the
// lowest i is rethrown once all have ended, so the error told does not depend on the timing.
template <class Task>
void for_each_index(std::size_t count, Task task,
                    std::size_t max_threads = std::numeric_limits<std::size_t>::max()) {
  std::vector<std::exception_ptr> errors(count);
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      try {
        task(i);
      } catch (...) {
        errors[i] = std::current_exception();
      }
    }
  };
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> helpers;
  for (std::size_t t = 1; t < std::min({cores, max_threads, count}); ++t)
    helpers.emplace_back(work);
  work();
  for (std::thread& t : helpers) t.join();
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}

}  // namespace vibfrf::lab
