// Results appear all at once or not at all: earlier results stay whole when a run fails.
#include "lab/io/output_folder.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "lab/failure.hpp"
#include "temp_dir.hpp"

namespace vibfrf::lab {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

std::size_t entries(const std::filesystem::path& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

TEST(OutputFolder, FilesAppearOnlyAtCommit) {
  TempDir dir;
  std::filesystem::create_directories(dir / "out");
  write_file(dir / "out" / "a.txt", "old a\n");
  {
    OutputFolder folder(dir / "out");
    folder.write("a.txt", "new a\n");
    folder.write("b.txt", "new b\n");
    EXPECT_EQ(read_file(dir / "out" / "a.txt"), "old a\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "b.txt"));
    folder.commit();
  }
  EXPECT_EQ(read_file(dir / "out" / "a.txt"), "new a\n");
  EXPECT_EQ(read_file(dir / "out" / "b.txt"), "new b\n");
  EXPECT_EQ(entries(dir / "out"), 2u);
}

TEST(OutputFolder, ARunThatDoesNotCommitLeavesNothingBehind) {
  TempDir dir;
  std::filesystem::create_directories(dir / "out");
  write_file(dir / "out" / "a.txt", "old a\n");
  {
    OutputFolder folder(dir / "out");
    folder.write("a.txt", "new a\n");
    folder.write("b.txt", "new b\n");
  }
  EXPECT_EQ(read_file(dir / "out" / "a.txt"), "old a\n");
  EXPECT_EQ(entries(dir / "out"), 1u);
}

TEST(OutputFolder, MadeWhenMissingWithItsParents) {
  TempDir dir;
  OutputFolder folder(dir / "x" / "y");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "x" / "y"));
}

TEST(OutputFolder, RefusalsAreOutputFailures) {
  TempDir dir;
  write_file(dir / "file", "");
  std::filesystem::create_directories(dir / "ro");
  ::chmod((dir / "ro").c_str(), 0500);
  std::filesystem::create_directories(dir / "blocked" / "b.txt");
  struct Row {
    const char* name;
    std::filesystem::path folder;
    std::string message;
  };
  const Row rows[] = {
      {"a file", dir / "file", (dir / "file").string() + ": is not a folder"},
      {"under a file", dir / "file" / "sub",
       (dir / "file" / "sub").string() + ": cannot be made: Not a directory"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      OutputFolder folder(row.folder);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.status(), ExitStatus::output);
      EXPECT_EQ(std::string(f.what()), row.message);
    }
  }
  if (::geteuid() != 0) {  // root writes into any folder
    EXPECT_THROW(OutputFolder(dir / "ro"), Failure);
  }
  // A folder in the way of one result: nothing is renamed, the earlier results stay.
  write_file(dir / "blocked" / "a.txt", "old a\n");
  OutputFolder folder(dir / "blocked");
  folder.write("a.txt", "new a\n");
  folder.write("b.txt", "new b\n");
  EXPECT_THROW(folder.commit(), Failure);
  EXPECT_EQ(read_file(dir / "blocked" / "a.txt"), "old a\n");
}

TEST(OutputFolder, ARenameThatFailsPutsTheEarlierResultsBack) {
  TempDir dir;
  std::filesystem::create_directories(dir / "out");
  write_file(dir / "out" / "a.txt", "old a\n");
  write_file(dir / "out" / "b.txt", "old b\n");
  OutputFolder folder(dir / "out");
  folder.write("a.txt", "new a\n");
  folder.write("b.txt", "new b\n");
  // b.txt's temporary file vanishes before the commit: its rename fails after a.txt's succeeded.
  for (const auto& e : std::filesystem::directory_iterator(dir / "out"))
    if (e.path().filename().string().rfind(".b.txt.partial-", 0) == 0)
      std::filesystem::remove(e.path());
  EXPECT_THROW(folder.commit(), Failure);
  EXPECT_EQ(read_file(dir / "out" / "a.txt"), "old a\n");
  EXPECT_EQ(read_file(dir / "out" / "b.txt"), "old b\n");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir / "out")) ++files;
  EXPECT_EQ(files, 3u);  // a.txt, b.txt and a.txt's new text, still under its temporary name
}

}  // namespace
}  // namespace vibfrf::lab
