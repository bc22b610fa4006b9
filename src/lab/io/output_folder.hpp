// The results of a command, written so that a failed run leaves the earlier results as they were:
// every file is written under a temporary name in the output folder, and only when all are
// complete are they renamed into place, one after the other.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vibfrf::lab {

class OutputFolder {
 public:
  // Makes the folder (and its parents) when missing. Throws an output Failure when it cannot be
  // made, is not a folder, or cannot be written into.
  explicit OutputFolder(std::filesystem::path folder);
  // Removes the temporary files of a run that did not commit.
  ~OutputFolder();
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  const std::filesystem::path& path() const { return folder_; }

  // Writes `contents` under a temporary name, to become `name` (a plain file name) at commit.
  // Throws an output Failure naming the file and the reason (a full disk, say). Several threads
  // may write at once.
  void write(const std::string& name, std::string_view contents);

  // Renames every file written into place. Throws an output Failure when a rename fails.
  void commit();

 private:
  std::filesystem::path folder_;
  struct Pending {
    std::filesystem::path temporary;
    std::filesystem::path final;
  };
  std::vector<Pending> pending_;
  std::mutex pending_lock_;
};

}  // namespace vibfrf::lab
