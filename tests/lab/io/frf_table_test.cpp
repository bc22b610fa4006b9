// The reader of FRF tables: what it takes from `average`'s H1.txt and from bare tables, and how
// it refuses what it cannot use, naming the line and the reason.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "lab/failure.hpp"
#include "lab/io/frf_records.hpp"

namespace vibfrf::lab {
namespace {

const std::string average_header =
    "# vibfrf-lab average: H1 = Gfx/Gff\n"
    "# form: mobility\n"
    "# units: (m/s)/N\n"
    "# fs: 8 Hz\n"
    "# N: 8\n"
    "# df: 1 Hz\n"
    "# hits: 3 used of 3\n"
    "# windows: rect; exponential 0.01\n"
    "# exponential sigma: 5.2 1/s\n"
    "# responses: tip root\n"
    "# f_Hz re_tip im_tip re_root im_root\n";

TEST(FrfTable, AverageResultsGiveFormSigmaAndLabels) {
  const std::vector<FrfRecord> r = parse_frf_table(
      average_header + "0 nan nan -nan nan\n1 1.5 -2 3 4e-1\n2 0.5 0 -1 1\n", "out/H1.txt");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].label, "tip");
  EXPECT_EQ(r[1].label, "root");
  EXPECT_EQ(r[1].source, "out/H1.txt (FRF 2)");
  for (const FrfRecord& frf : r) {
    EXPECT_EQ(frf.form, Form::mobility);
    EXPECT_EQ(frf.sigma, 5.2);
    EXPECT_EQ(frf.frequency_hz, (std::vector<double>{0, 1, 2}));
  }
  EXPECT_TRUE(std::isnan(r[0].values[0].real()));  // the line a form divides by 0 Hz
  EXPECT_EQ(r[0].values[1], Complex(1.5, -2));
  EXPECT_EQ(r[1].values[2], Complex(-1, 1));
}

TEST(FrfTable, BareTablesStateNeitherFormNorSigma) {
  struct Row {
    const char* name;
    std::string text;
    std::vector<std::string> labels;
  };
  const Row rows[] = {
      {"blanks", "1 2 3\n2 4 5\n", {"point7"}},
      {"commas, a line of names, CR LF",
       "f,re,im,re,im\r\n1, 2, 3, 4, 5\r\n2,4,5,6,7\r\n",
       {"point7_1", "point7_2"}},
      {"tabs and semicolons", "1\t2\t3\n2;4;5\n", {"point7"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<FrfRecord> r = parse_frf_table(row.text, "data/point7.csv");
    ASSERT_EQ(r.size(), row.labels.size());
    for (std::size_t o = 0; o < r.size(); ++o) {
      EXPECT_EQ(r[o].label, row.labels[o]);
      EXPECT_FALSE(r[o].form.has_value());
      EXPECT_FALSE(r[o].sigma.has_value());
      EXPECT_EQ(r[o].frequency_hz, (std::vector<double>{1, 2}));
      EXPECT_EQ(r[o].values[0], Complex(2 + 2.0 * o, 3 + 2.0 * o));
    }
  }
}

std::string refusal_of(const std::function<void()>& read) {
  try {
    read();
  } catch (const Failure& f) {
    EXPECT_EQ(f.status(), ExitStatus::input);
    return f.what();
  }
  return "(no failure)";
}

TEST(FrfTable, RefusalsNameTheLineAndTheReason) {
  struct Row {
    const char* name;
    std::string text;
    std::string message;
  };
  const Row rows[] = {
      {"no frequency lines", average_header,
       "H.txt: holds no frequency lines (an FRF table holds the frequency, then re and im of each "
       "FRF, "
       "a line each)"},
      {"empty", "",
       "H.txt: holds no frequency lines (an FRF table holds the frequency, then re and im of "
       "each FRF, a line each)"},
      {"two columns", "1 2\n",
       "H.txt, line 1: holds 2 fields; an FRF table holds the frequency, then re "
       "and im of each FRF (3, 5, 7... fields)"},
      {"short line", "1 2 3\n2 4\n",
       "H.txt, line 2: holds 2 fields, but the table's first line holds 3"},
      {"empty field", "1,2,3\n2,,5\n", "H.txt, line 2: '' is not a number"},
      {"word", "1 2 3\n2 4 x5\n", "H.txt, line 2: 'x5' is not a number"},
      {"frequency nan", "1 2 3\nnan 4 5\n", "H.txt, line 2: the frequency 'nan' is not finite"},
      {"frequency falls", "1 2 3\n3 4 5\n2 4 5\n",
       "H.txt, line 3: the frequency '2' does not increase from "
       "the line before"},
      {"responses and pairs disagree", average_header + "1 2 3\n",
       "H.txt: its header names 2 responses but its lines hold 1 re, im pair"},
      {"unknown form", "# form: inertance\n1 2 3\n",
       "H.txt: its header names the form 'inertance'; accelerance, mobility or receptance is "
       "expected"},
      {"sigma not a number", "# exponential sigma: fast\n1 2 3\n",
       "H.txt: its header's exponential sigma 'fast' is not a number of 1/s, 0 or more"},
      {"coherence", "# vibfrf-lab average: coherence = |Gfx|^2/(Gff Gxx)\n# units: 1\n1 0.9\n",
       "H.txt: holds 'coherence = |Gfx|^2/(Gff Gxx)', not an FRF: give H1.txt, H2.txt or Hv.txt"},
      {"magnitude and phase",
       "# vibfrf-lab average: H1 = Gfx/Gff, magnitude and phase in degrees\n"
       "# form: accelerance\n1 2 3\n",
       "H.txt: holds magnitude and phase: give the table of re, im (H1.txt, not H1_mp.txt)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(refusal_of([&] { parse_frf_table(row.text, "H.txt"); }), row.message);
  }
}

}  // namespace
}  // namespace vibfrf::lab
