// The console dialogue of the built program: questions, file names, open reports, re-asked
// prompts and the stops, run as a user would run it.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "run_program.hpp"
#include "temp_dir.hpp"
#include "transcript.hpp"

namespace vibfrf {
namespace {

using testing::accel_prompt;
using testing::banner_and_questions;
using testing::force_prompt;
using testing::opened;
using testing::read_file;
using testing::refused_input;
using testing::run_program;
using testing::RunResult;
using testing::TempDir;
using testing::write_file;

// Each test gets a fresh TempDir holding force.txt and accel.txt of 16 records each. Tests add
// further files to `dir` before calling run(), and every run of the built program in one test
// shares that directory, so files an earlier run wrote are still there for a later one.
class Dialogue : public ::testing::Test {
 protected:
  Dialogue() {
    std::string record;
    // Each line is "time value", for example i = 3 gives "0.003000 3": std::to_string prints the
    // double time with six decimals and the int i % 4 plainly, so values cycle 0..3.
    for (int i = 0; i < 16; ++i)
      record += std::to_string(i * 0.001) + " " + std::to_string(i % 4) + "\n";
    write_file(dir / "force.txt", record);
    write_file(dir / "accel.txt", record);
  }
  RunResult run(const std::string& answers) { return run_program(dir.path(), answers); }
  TempDir dir;
};

TEST_F(Dialogue, BannerQuestionsPromptsAndReportsInOrder) {
  // The answers come in the order mean removal, window, high-pass, force file, acceleration file.
  const RunResult r = run("1\n2\n0\nforce.txt accel.txt\n");
  EXPECT_EQ(r.exit_status, 0);
  // rfind(text, 0) == 0 holds only when the transcript starts with `text`. ASSERT stops the test
  // here, so the later finds are not run on a transcript that began wrongly.
  ASSERT_EQ(r.transcript.rfind(banner_and_questions + force_prompt + opened("force.txt", 1), 0), 0u)
      << r.transcript;
  // opened() takes the channel number: 1 for the force file, 2 for the acceleration file.
  const auto second = r.transcript.find(accel_prompt + opened("accel.txt", 2));
  EXPECT_NE(second, std::string::npos);
  EXPECT_EQ(r.transcript.find(" Failed"), std::string::npos);
  const std::string ending =
      "\n\n Please call the output files into your own plotting program.\n Press any key to exit.";
  // The transcript must end exactly with these two lines, so nothing may be printed after the exit
  // prompt.
  EXPECT_EQ(r.transcript.substr(r.transcript.size() - ending.size()), ending);
}

TEST_F(Dialogue, AnswersOnOneLineOrManyReadTheSame) {
  const RunResult one_line = run("1 2 0 force.txt accel.txt\n");
  // Blank lines, leading blanks, a CRLF and a missing final line end are all just white space
  // between answers. Equal transcripts show that the program's output does not depend on how the
  // answers are split over lines.
  const RunResult many = run("1\n\n  2\n0\r\nforce.txt\n\naccel.txt");
  EXPECT_EQ(one_line.exit_status, 0);
  EXPECT_EQ(many.exit_status, 0);
  EXPECT_EQ(one_line.transcript, many.transcript);
}

TEST_F(Dialogue, UnreadableAnswerReachesTheFileNameRead) {
  // "abc" is no number: every question leaves it, and it arrives as the force file's name.
  const RunResult r = run("abc force.txt accel.txt\n");
  EXPECT_EQ(r.exit_status, 0);
  // The failure line follows the force prompt directly, so no question consumed "abc".
  EXPECT_NE(r.transcript.find(banner_and_questions + force_prompt + " Failed to open file: abc \n"),
            std::string::npos)
      << r.transcript;
  // After the refusal the force prompt is shown again and the next word is read as a new name.
  EXPECT_NE(r.transcript.find(force_prompt + opened("force.txt", 1)), std::string::npos);
  EXPECT_NE(r.transcript.find(accel_prompt + opened("accel.txt", 2)), std::string::npos);
}

// Names are read word by word, so "my" (a file this test writes) becomes channel 1, and
// "force.txt" becomes the acceleration file.
TEST_F(Dialogue, NameWithABlankGivesItsFirstWordAndTheRestFollows) {
  write_file(dir / "my", "0 1\n1 2\n");
  const RunResult r = run("1 2 0\nmy force.txt\n");  // the user meant "my force.txt"
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.transcript.find(force_prompt + opened("my", 1)), std::string::npos);
  EXPECT_NE(r.transcript.find(accel_prompt + opened("force.txt", 2)), std::string::npos);
}

// `label` names the row in SCOPED_TRACE, `name` is typed as the force file, and `reason` is the
// text the refusal shows.
struct RefusedInput {
  const char* label;
  std::string name;
  const char* reason;
  bool names_an_output;  // then the spectrum files are left alone
};

TEST_F(Dialogue, UnusableInputIsReportedAndAskedForAgain) {
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  write_file(dir / "fft_1.out", "0 0 0\n");
  write_file(dir / "H1.out", "1 2 3\n");
  // results.txt links to H1.out, so this refusal can only come from looking through the link to
  // the file it points at.
  ASSERT_EQ(::symlink("H1.out", (dir / "results.txt").c_str()), 0);
  const RefusedInput rows[] = {
      {"missing", "nothing.txt", "No such file or directory", false},
      {"directory", "folder", "not a regular file", false},
      {"fifo", "pipe", "not a regular file", false},
      {"device", "/dev/null", "not a regular file", false},
      {"output name", "fft_1.out", "it is one of the files this program writes", true},
      {"link to an output", "results.txt", "it is one of the files this program writes", true},
      {"260 characters", std::string(260, 'n'), "the name is longer than 259 characters", false},
  };
  for (const RefusedInput& row : rows) {
    SCOPED_TRACE(row.label);
    // Each row types the refused name first, then force.txt and accel.txt, so every run should
    // finish with status 0. timed_out stays false only if no row, the fifo included, leaves the
    // program waiting.
    const RunResult r = run("1 2 0 " + row.name + " force.txt accel.txt\n");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_FALSE(r.timed_out);
    // Only the 260-character row is shortened: the report shows its first 259 characters, and
    // shorter names pass through substr unchanged.
    const std::string shown = row.name.substr(0, 259);
    EXPECT_NE(
        r.transcript.find(force_prompt + refused_input(shown, row.reason, 1, row.names_an_output) +
                          force_prompt + opened("force.txt", 1)),
        std::string::npos)
        << r.transcript;
  }
}

TEST_F(Dialogue, MissingInputIsReportedWithTheSpectrumFilesItOpened) {
  const RunResult r = run("1 2 0 nothing.txt force.txt accel.txt\n");
  EXPECT_EQ(r.exit_status, 0);
  // Even a missing input reports the three spectrum files of channel 1 as opened. After the prompt
  // repeats, the same three are opened again for force.txt.
  const std::string expected = banner_and_questions + force_prompt +
                               " Failed to open file: nothing.txt \n"
                               "   (No such file or directory) \n"
                               " File: fft_1.out opened. \n"
                               " File: fft_half_1.out opened. \n"
                               " File: fft_full_1.out opened. \n" +
                               force_prompt +
                               " File: force.txt opened. \n"
                               " File: fft_1.out opened. \n"
                               " File: fft_half_1.out opened. \n"
                               " File: fft_full_1.out opened. \n";
  // Only the start of the transcript is compared; the stages after these lines are not part of
  // this check.
  EXPECT_EQ(r.transcript.substr(0, expected.size()), expected);
}

TEST_F(Dialogue, RefusedInputEmptiesTheSpectrumFilesEvenWhenTheAnswersEnd) {
  for (const char* name : {"fft_1.out", "fft_half_1.out", "fft_full_1.out"})
    write_file(dir / name, "old results\n");
  // The answers end right after the refused name, giving status 1. Each of the three files must
  // still exist but be empty, so the refusal itself opened them for writing and cut away "old
  // results".
  const RunResult r = run("1 2 0 nothing.txt");
  EXPECT_EQ(r.exit_status, 1);
  for (const char* name : {"fft_1.out", "fft_half_1.out", "fft_full_1.out"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(std::filesystem::exists(dir / name));
    EXPECT_EQ(read_file(dir / name), "");
  }
}

TEST_F(Dialogue, RefusedOutputNameIsNotEmptied) {
  write_file(dir / "fft_1.out", "0 0 0\n");
  ASSERT_EQ(::symlink("fft_1.out", (dir / "mine.txt").c_str()), 0);
  // Refused twice, then the answers end: nothing was opened for writing.
  const RunResult r = run("1 2 0 fft_1.out mine.txt");
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(read_file(dir / "fft_1.out"), "0 0 0\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "fft_half_1.out"));
}

TEST_F(Dialogue, NameOf259CharactersIsUsedWhole) {
  // A file name has at most 255 bytes here, so the 259 characters are a folder and a file.
  const std::string folder(200, 'd');
  // 200 + 1 + 58 = 259, which the ASSERT below confirms.
  const std::string name = folder + "/" + std::string(58, 'r');
  ASSERT_EQ(name.size(), 259u);
  ASSERT_EQ(::mkdir((dir / folder).c_str(), 0700), 0);
  write_file(dir / name, "0 1\n1 2\n");
  // The 259-character name is the force file; accel.txt follows, so force.txt is not needed here.
  const RunResult r = run("1 2 0 " + name + " accel.txt\n");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.transcript.find(force_prompt + opened(name, 1)), std::string::npos);
}

TEST_F(Dialogue, InputEndingBeforeAFileNameStopsWithStatusOne) {
  const std::string stop = "\n\n Standard input ended where a file name was expected; stopping. \n";
  // The answers stop before each file-name read: before any answer, after each of the three
  // questions, after the force file. In "x y z" the three words are refused as force file names,
  // as "abc" was above, and then the input ends.
  for (const char* answers : {"", "1\n", "1 2\n", "1 2 0\n", "1 2 0 force.txt\n", "x y z"}) {
    SCOPED_TRACE(std::string("answers \"") + answers + "\"");
    const RunResult r = run(answers);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_FALSE(r.timed_out);
    // Checks the transcript is long enough before taking its tail as a substr.
    ASSERT_GE(r.transcript.size(), stop.size());
    EXPECT_EQ(r.transcript.substr(r.transcript.size() - stop.size()), stop);
    EXPECT_EQ(r.transcript.find("Press any key"), std::string::npos);
  }
}

TEST_F(Dialogue, SpectrumFileThatCannotBeOpenedStopsWithStatusTwo) {
  // A folder under a spectrum file's name makes opening it for writing fail. The report then
  // carries the system's reason, "Is a directory", and the run ends with status 2 instead of 0 or
  // 1.
  ASSERT_EQ(::mkdir((dir / "fft_half_1.out").c_str(), 0700), 0);
  const RunResult r = run("1 2 0 force.txt accel.txt\n");
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_NE(r.transcript.find("\n\n Cannot open file: fft_half_1.out (Is a directory) \n"),
            std::string::npos)
      << r.transcript;
  EXPECT_EQ(r.transcript.find("Press any key"), std::string::npos);
  EXPECT_EQ(r.transcript.find("written to"), std::string::npos);  // no summary over missing files
}

}  // namespace
}  // namespace vibfrf
