// The bad-input catalogue: the built program, run as a user would, on input files and answers
// that are wrong in every way a test engineer's data can be. Whatever the row, the program ends
// by itself with the status the row names and the lines that tell what happened, the user's
// files are as they were, and each result file is either complete or absent.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "output_layout.hpp"
#include "run_program.hpp"
#include "temp_dir.hpp"
#include "transcript.hpp"
#include "user_files.hpp"

namespace vibfrf {
namespace {

using namespace testing;

// 16 samples 1 ms apart, in the layout a data logger writes.
std::string sixteen_records(const char* separator = " ", const char* line_end = "\n") {
  // The values (k * 7) % 5 - 2 stay in -2..2, for example k = 2 gives 14 % 5 - 2 = 2. `separator`
  // and `line_end` make the comma, tab and CR-only variants.
  std::string text;
  for (int k = 0; k < 16; ++k)
    text += std::to_string(k * 0.001) + separator + std::to_string((k * 7) % 5 - 2) + line_end;
  return text;
}

// Times are written as k followed by "e-4", for example k = 25 gives "25e-4 7", so many lines can
// be made cheaply.
std::string many_records(int n) {
  std::string text;
  for (int k = 0; k < n; ++k) text += std::to_string(k) + "e-4 " + std::to_string(k % 9) + "\n";
  return text;
}

void bad_file(const TempDir& dir, const std::string& bytes) { write_file(dir / "bad.txt", bytes); }

// The last line whenever the answers end before a file name is read.
const std::string stop_line =
    "\n\n Standard input ended where a file name was expected; stopping. \n";
// What a channel shows when at most one sample was read: one sample for the transform, then "dt
// error".
const std::string dt_error = "\n\n  1 samples will be used for FFT\n\n  dt error ";
// A refused force file: the failure line shows the name as far as its buffer holds it.
std::string refused(const std::string& name, const std::string& reason) {
  // refused_input() reports for channel 1 here.
  return refused_input(name.substr(0, 259), reason, 1);
}
// Each part stays under the 255-byte limit on one name, while the whole is 259 characters.
const std::string long_name = std::string(200, 'd') + "/" + std::string(58, 'r');  // 259

// `prepare` may be null. Every `shown` text must occur in the transcript, and `status` is the
// expected exit status. m1, m2 and limit give the layout any existing result file must have.
struct Row {
  const char* name;
  std::function<void(const TempDir&)> prepare;  // besides force.txt and accel.txt
  std::string answers;
  std::vector<std::string> shown;  // each appears in the transcript
  int status;
  std::size_t m1, m2, limit;  // the lines of the result files that a run writes
};

const std::vector<Row>& catalogue() {
  // Naming bad.txt for both channels sends the bad data through every stage. refused_then_good is
  // for files the program refuses, after which the good pair lets the run finish.
  const std::string both_bad = "1 2 0 bad.txt bad.txt\n";
  // In the catalogue, a header line, a byte order mark or an empty file gives "fscanf error" and
  // then "dt error", while tabs and CR-only line ends read as white space, all 16 samples. Reading
  // stops at the first unreadable line, so the binary row keeps 2 samples and the result files are
  // checked for that many lines.
  const std::string refused_then_good = "1 2 0 bad.txt force.txt accel.txt\n";
  // One row a line, so that the catalogue reads as a table.
  // clang-format off
  static const std::vector<Row> rows = {
      {"EmptyFile", [](auto& d) { bad_file(d, ""); }, both_bad, {"\n fscanf error " + dt_error}, 0, 1, 1, 1},
      {"HeaderLine", [](auto& d) { bad_file(d, "time(sec) force(lbf)\n" + sixteen_records()); },
       both_bad, {"\n fscanf error " + dt_error}, 0, 1, 1, 1},
      {"CommaSeparated", [](auto& d) { bad_file(d, sixteen_records(",")); }, both_bad,
       {"\n\n reading time history " + dt_error}, 0, 1, 1, 1},
      {"TabSeparated", [](auto& d) { bad_file(d, sixteen_records("\t")); }, both_bad,
       {"\n samples= 16 "}, 0, 16, 16, 16},
      {"CrOnlyLineEnds", [](auto& d) { bad_file(d, sixteen_records(" ", "\r")); }, both_bad,
       {"\n samples= 16 "}, 0, 16, 16, 16},
      {"BinaryAndNulBytes",
       [](auto& d) {
         static const char bytes[] = "0 1\n0.001 2\n\0\x01\xff\xfe 3 4\n";
         // Passing the length keeps the embedded NUL bytes that a plain C-string constructor would
         // stop at. The minus one drops the literal's terminator.
         bad_file(d, std::string(bytes, sizeof bytes - 1) + sixteen_records());
       },
       both_bad, {"\n samples= 2 "}, 0, 2, 2, 2},
      {"ByteOrderMark", [](auto& d) { bad_file(d, "\xef\xbb\xbf" + sixteen_records()); }, both_bad,
       {"\n fscanf error " + dt_error}, 0, 1, 1, 1},
      {"NanAndInfText", [](auto& d) { bad_file(d, "0 nan\n0.001 inf\n0.002 -INF\n0.003 NaN\n"); },
       both_bad, {"\n samples= 4 ", "ave=       nan G"}, 0, 4, 4, 4},
      {"OutOfFloatRange", [](auto& d) { bad_file(d, "0 1e39\n0.001 1e-50\n0.002 -1e39\n0.003 1\n"); },
       both_bad, {"\n samples= 4 "}, 0, 4, 4, 4},
      {"SingleRecord", [](auto& d) { bad_file(d, "0 1\n"); }, both_bad,
       {"\n\n reading time history " + dt_error}, 0, 1, 1, 1},
      {"TwoIdenticalTimes", [](auto& d) { bad_file(d, "1 1\n1 2\n"); }, both_bad,
       {"sr=          inf samples/sec"}, 0, 2, 2, 2},
      {"DecreasingTimes", [](auto& d) { bad_file(d, "0.003 1\n0.002 2\n0.001 3\n0 4\n"); }, both_bad,
       {"\n dt =     -0.001 sec"}, 0, 4, 4, 4},
      {"ThreeHundredThousandRecords", [](auto& d) { bad_file(d, many_records(300000)); }, both_bad,
       {"\n\n  262144 samples will be used for FFT\n", "\n samples= 262144 "}, 0, 262144, 262144, 262144},
      {"TenMegabyteLineWithoutLineEnd",
       [](auto& d) { bad_file(d, "0." + std::string(10 << 20, '7')); }, both_bad,
       {"\n\n reading time history " + dt_error}, 0, 1, 1, 1},
      {"Directory", [](auto& d) { std::filesystem::create_directory(d / "bad.txt"); },
       refused_then_good, {refused("bad.txt", "not a regular file") + force_prompt}, 0, 16, 16, 16},
      {"DevNull", nullptr, "1 2 0 /dev/null force.txt accel.txt\n",
       {refused("/dev/null", "not a regular file") + force_prompt}, 0, 16, 16, 16},
      {"Fifo", [](auto& d) { ASSERT_EQ(::mkfifo((d / "bad.txt").c_str(), 0600), 0); },
       refused_then_good, {refused("bad.txt", "not a regular file") + force_prompt}, 0, 16, 16, 16},
      {"NameOf259Characters",
       [](auto& d) {
         // The folder must exist before the file inside it can be written.
         std::filesystem::create_directory(d / long_name.substr(0, 200));
         write_file(d / long_name, sixteen_records());
       },
       "1 2 0 " + long_name + " accel.txt\n", {force_prompt + opened(long_name, 1)}, 0, 16, 16, 16},
      {"NameOf260Characters", nullptr, "1 2 0 " + std::string(260, 'n') + " force.txt accel.txt\n",
       {refused(std::string(260, 'n'), "the name is longer than 259 characters") + force_prompt},
       0, 16, 16, 16},
      {"NameOf5000Characters", nullptr, "1 2 0 " + std::string(5000, 'n') + " force.txt accel.txt\n",
       {refused(std::string(5000, 'n'), "the name is longer than 259 characters") + force_prompt},
       0, 16, 16, 16},
      {"InputsNamedLikeOutputs",
       [](auto& d) {
         // Both files hold valid records. They are refused only because their names are output
         // names, one on each channel, and the run still continues with force.txt and accel.txt.
         write_file(d / "fft_1.out", sixteen_records());
         write_file(d / "H1.out", sixteen_records());
       },
       "1 2 0 fft_1.out force.txt H1.out accel.txt\n",
       {refused_input("fft_1.out", "it is one of the files this program writes", 1, true) + force_prompt,
        refused_input("H1.out", "it is one of the files this program writes", 2, true) + accel_prompt},
       0, 16, 16, 16},
      {"AnswersThatAreNotNumbers", nullptr, "yes Hann none force.txt accel.txt\n",
       {banner_and_questions + force_prompt + refused("yes", "No such file or directory"),
        refused("Hann", "No such file or directory"), refused("none", "No such file or directory")},
       0, 16, 16, 16},
      {"InputEndsAtMeanRemoval", nullptr, "", {banner_and_questions + force_prompt + stop_line}, 1, 16, 16, 16},
      {"InputEndsAtWindow", nullptr, "1\n", {banner_and_questions + force_prompt + stop_line}, 1, 16, 16, 16},
      {"InputEndsAtHighpass", nullptr, "1 2\n", {banner_and_questions + force_prompt + stop_line}, 1, 16, 16, 16},
      {"InputEndsAtForceFile", nullptr, "1 2 0\n", {banner_and_questions + force_prompt + stop_line}, 1, 16, 16, 16},
      {"InputEndsAtAccelerationFile", nullptr, "1 2 0 force.txt\n", {accel_prompt + stop_line}, 1, 16, 16, 16},
  };
  // clang-format on
  return rows;
}

class BadInput : public ::testing::TestWithParam<Row> {};
// Lets gtest name a failing case by its row instead of printing the Row's bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// Each file in `before` must still exist with the same bytes. Files that appear only in `after`,
// such as results, are not checked here.
void expect_unchanged(const FileContents& before, const FileContents& after) {
  for (const auto& [name, bytes] : before) {
    const auto kept = after.find(name);
    ASSERT_NE(kept, after.end()) << name << " is gone";
    EXPECT_TRUE(kept->second == bytes) << name << " was changed";
  }
}

TEST_P(BadInput, EndsWithItsStatusAndLosesNothing) {
  const Row& row = GetParam();
  TempDir dir;
  write_file(dir / "force.txt", sixteen_records());
  // The acceleration file uses CRLF line ends, so every good run also reads those.
  write_file(dir / "accel.txt", sixteen_records(" ", "\r\n"));
  if (row.prepare) row.prepare(dir);
  // The snapshot is taken after `prepare`, so the row's own bad files are among those that must
  // come through unchanged.
  const FileContents before = user_files(dir.path());

  // Five minutes covers the 300000-record and ten-megabyte rows.
  const RunResult r = run_program(dir.path(), row.answers, std::chrono::minutes(5));
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, row.status);
  // Nothing may be written to the error stream, whatever the row.
  EXPECT_EQ(r.errors, "");
  for (const std::string& text : row.shown)
    EXPECT_NE(r.transcript.find(text), std::string::npos) << "[" << text << "] in\n"
                                                          << r.transcript;
  // The exit prompt appears exactly when the status is 0.
  EXPECT_EQ(r.transcript.find("Press any key") != std::string::npos, row.status == 0);

  expect_unchanged(before, user_files(dir.path()));
  // A result file may be missing, but one that exists must have its full layout for the row's m1,
  // m2 and limit.
  for (const OutputLayout& file : output_layouts(row.m1, row.m2, row.limit)) {
    if (!std::filesystem::exists(dir / file.name)) continue;  // absent is as good as complete
    SCOPED_TRACE(file.name);
    expect_layout(dir / file.name, file.lines, file.fields, file.tail);
  }
}

// Each case is named after its row.
INSTANTIATE_TEST_SUITE_P(Catalogue, BadInput, ::testing::ValuesIn(catalogue()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vibfrf
