// The text readers: what they take from vibfrf's pairs and from delimited tables, and how they
// refuse what they cannot use, naming the line and the reason.
#include "lab/io/time_series.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lab/failure.hpp"

namespace vibfrf::lab {
namespace {

struct Refusal {
  const char* name;
  std::string text;
  std::string message;  // the whole message of the failure
};

std::string refusal_of(const std::function<void()>& read) {
  try {
    read();
  } catch (const Failure& f) {
    EXPECT_EQ(f.status(), ExitStatus::input);
    return f.what();
  }
  return "(no failure)";
}

TEST(Pairs, ReadInAnyLayoutOfWhiteSpace) {
  const TimeSeries s = parse_pairs("0 1.5\r\n0.001\t-2e-3\r0.002 +.5 0.003\n4\n", "p.txt");
  EXPECT_EQ(s.time, (std::vector<double>{0, 0.001, 0.002, 0.003}));
  EXPECT_EQ(s.channels.at(0), (std::vector<double>{1.5, -2e-3, 0.5, 4}));
  EXPECT_EQ(s.lines, (std::vector<std::uint32_t>{1, 2, 3, 3}));
}

TEST(Pairs, RefusalsNameTheLineAndTheReason) {
  const Refusal rows[] = {
      {"header", "time force\n0 1\n",
       "p.txt, line 1: 'time' is not a number (this format has no header lines; a file with a "
       "header is read with --table)"},
      {"letters later", "0 1\n0.001 2\n0.002 x7\n", "p.txt, line 3: 'x7' is not a number"},
      {"comma", "0,1\n",
       "p.txt, line 1: '0,1' is not a number (this format has no header lines; "
       "a file with a header is read with --table)"},
      {"nan", "0 1\n0.001 nan\n", "p.txt, line 2: 'nan' is not a finite number"},
      {"infinite time", "0 1\ninf 2\n", "p.txt, line 2: 'inf' is not a finite number"},
      {"odd count", "0 1\n0.001\n", "p.txt, line 2: the time 0.001 has no amplitude after it"},
      {"binary", std::string("0 1\n\x01\xff 2\n", 9), "p.txt, line 2: '?\xff' is not a number"},
      {"NUL bytes", std::string("0 1\n\0\0x 2\n", 9), "p.txt, line 2: '??x' is not a number"},
      {"a long word", "0 1\n0.001 " + std::string(39, 'x') + "\x7fyz\n",
       "p.txt, line 2: '" + std::string(39, 'x') + "?...' is not a number"},
      {"exponent without digits", "0 1\n0.001 2.5e\n", "p.txt, line 2: '2.5e' is not a number"},
  };
  for (const Refusal& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(refusal_of([&] { parse_pairs(row.text, "p.txt"); }), row.message);
  }
}

TEST(Table, DelimitersHeadersAndColumns) {
  struct Row {
    const char* name;
    std::string text;
    std::vector<std::size_t> columns;
    std::vector<double> time, first, second;
    std::vector<std::string> labels;
  };
  const Row rows[] = {
      {"comma with header",
       "time,force,accel\n0,1,2\n0.5,3,4\n",
       {1, 2, 3},
       {0, 0.5},
       {1, 3},
       {2, 4},
       {"force", "accel"}},
      {"semicolon with decimal commas",
       "t;F;a\n0;1,5;2\n0,5;3;4,25\n",
       {1, 2, 3},
       {0, 0.5},
       {1.5, 3},
       {2, 4.25},
       {"F", "a"}},
      {"tabs, columns reordered",
       "# made by a logger\na\tt\tf\n9\t0\t1\n8\t1\t2\n",
       {2, 3, 1},
       {0, 1},
       {1, 2},
       {9, 8},
       {"f", "a"}},
      {"blanks, no header, blank lines",
       "\n 0  1 2\n\n 1  3 4  \n\n",
       {1, 2, 3},
       {0, 1},
       {1, 3},
       {2, 4},
       {"", ""}},
      {"CR LF", "t,f,x\r\n0,1,2\r\n1,3,4\r\n", {1, 2, 3}, {0, 1}, {1, 3}, {2, 4}, {"f", "x"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TimeSeries s = parse_table(row.text, "t.csv", row.columns);
    EXPECT_EQ(s.time, row.time);
    ASSERT_EQ(s.channels.size(), 2u);
    EXPECT_EQ(s.channels[0], row.first);
    EXPECT_EQ(s.channels[1], row.second);
    EXPECT_EQ(s.labels, row.labels);
  }
}

TEST(Table, RefusalsNameTheLineAndTheReason) {
  const std::vector<std::size_t> columns = {1, 2, 3};
  const Refusal rows[] = {
      {"short line", "t,f,x\n0,1,2\n1,3\n",
       "t.csv, line 3: holds 2 fields, but column 3 is wanted"},
      {"text in a column", "t,f,x\n0,1,2\n1,3,abc\n", "t.csv, line 3: 'abc' is not a number"},
      {"empty field", "t,f,x\n0,1,2\n1,,4\n", "t.csv, line 3: '' is not a number"},
      {"infinity", "t,f,x\n0,1,2\n1,3,-inf\n", "t.csv, line 3: '-inf' is not a finite number"},
      {"exponent sign without digits", "t,f,x\n0,1,2\n1,+1.5E+,3\n",
       "t.csv, line 3: '+1.5E+' is not a number"},
      {"hexadecimal exponent without digits", "t,f,x\n0,1,2\n1,0x1p,3\n",
       "t.csv, line 3: '0x1p' is not a number"},
      {"hexadecimal prefix without digits", "t,f,x\n0,1,2\n1,0x.,3\n",
       "t.csv, line 3: '0x.' is not a number"},
  };
  for (const Refusal& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(refusal_of([&] { parse_table(row.text, "t.csv", columns); }), row.message);
  }
}

TEST(SampleRate, FromTheTimeColumnWithinATenthOfAPerCent) {
  TimeSeries s;
  for (int i = 0; i < 5; ++i) {
    s.time.push_back(0.25 + i * 0.001);
    s.lines.push_back(static_cast<std::uint32_t>(i + 1));
  }
  EXPECT_NEAR(sample_rate(s, "r.txt"), 1000.0, 1e-9);
  s.time[3] += 0.0005e-3;  // half the tolerance: still even
  EXPECT_NEAR(sample_rate(s, "r.txt"), 1000.0, 1e-9);
  s.time[3] += 0.003e-3;
  EXPECT_EQ(refusal_of([&] { sample_rate(s, "r.txt"); }).substr(0, 31),
            "r.txt, line 4: the time steps b");
}

TEST(SampleRate, TooFewOrNotIncreasing) {
  const Refusal rows[] = {
      {"empty", "", "r.txt: holds no samples"},
      {"one sample", "0 1\n", "r.txt: holds one sample; a record needs at least two"},
      {"equal times", "1 1\n1 2\n", "r.txt: its times do not increase (first 1 s, last 1 s)"},
      {"decreasing", "3 1\n2 2\n1 3\n", "r.txt: its times do not increase (first 3 s, last 1 s)"},
  };
  for (const Refusal& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(refusal_of([&] { sample_rate(parse_pairs(row.text, "r.txt"), "r.txt"); }),
              row.message);
  }
}

}  // namespace
}  // namespace vibfrf::lab
