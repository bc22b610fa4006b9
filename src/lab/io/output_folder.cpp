#include "lab/io/output_folder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "lab/failure.hpp"

namespace vibfrf::lab {
namespace {

// Writes all of `bytes` to a new file, or tells why not.
std::string write_whole_file(const std::filesystem::path& file, std::string_view bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return std::strerror(errno);
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  std::string problem;
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = std::strerror(errno);
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && problem.empty() && errno != EINTR) problem = std::strerror(errno);
  return problem;
}

}  // namespace

OutputFolder::OutputFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
  if (folder_.empty()) folder_ = ".";
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (!std::filesystem::is_directory(folder_)) {
    const std::string reason =
        std::filesystem::exists(folder_)
            ? "is not a folder"
            : "cannot be made: " + (error ? error.message() : "unknown reason");
    throw output_error(folder_.string(), reason);
  }
  if (::access(folder_.c_str(), W_OK | X_OK) != 0)
    throw output_error(folder_.string(),
                       std::string("cannot be written into: ") + std::strerror(errno));
}

OutputFolder::~OutputFolder() {
  for (const Pending& file : pending_) ::unlink(file.temporary.c_str());
}

void OutputFolder::write(const std::string& name, std::string_view contents) {
  const std::filesystem::path final = folder_ / name;
  const std::filesystem::path temporary =
      folder_ / ("." + name + ".partial-" + std::to_string(::getpid()));
  {
    std::lock_guard<std::mutex> lock(pending_lock_);
    pending_.push_back({temporary, final});
  }
  const std::string problem = write_whole_file(temporary, contents);
  if (!problem.empty()) throw output_error(final.string(), "cannot be written: " + problem);
}

// Renaming a new file over an old one makes ext4 write the new file's data out at once (its
// guard for programs that replace files without fsync), which costs more than the whole run. So
// the old results are first moved aside, the new ones renamed into the free names, and the old
// ones removed only when every new one is in place; a rename that fails puts the old ones back.
void OutputFolder::commit() {
  // Everything that can be told beforehand is told before the first rename, so that a refusal
  // leaves the earlier results whole.
  for (const Pending& file : pending_)
    if (std::filesystem::is_directory(file.final))
      throw output_error(file.final.string(),
                         "cannot be written: a folder of that name is in the way");
  std::vector<std::filesystem::path> old(pending_.size());
  std::size_t placed = 0;
  const auto undo = [&] {
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      if (i < placed) ::rename(pending_[i].final.c_str(), pending_[i].temporary.c_str());
      if (!old[i].empty()) ::rename(old[i].c_str(), pending_[i].final.c_str());
    }
  };
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    const Pending& file = pending_[i];
    const std::filesystem::path aside =
        file.final.parent_path() /
        ("." + file.final.filename().string() + ".old-" + std::to_string(::getpid()));
    if (::rename(file.final.c_str(), aside.c_str()) == 0) {
      old[i] = aside;
    } else if (errno != ENOENT) {
      const std::string reason = std::strerror(errno);
      undo();
      throw output_error(file.final.string(), "cannot be replaced: " + reason);
    }
  }
  for (; placed < pending_.size(); ++placed) {
    const Pending& file = pending_[placed];
    if (::rename(file.temporary.c_str(), file.final.c_str()) != 0) {
      const std::string reason = std::strerror(errno);
      undo();
      throw output_error(file.final.string(), "cannot be written: " + reason);
    }
  }
  for (const std::filesystem::path& aside : old)
    if (!aside.empty()) ::unlink(aside.c_str());
  pending_.clear();
}

}  // namespace vibfrf::lab
