// Writes the input of the modes benchmark: an FRF table in the layout of `average`'s H1.txt, three
// response points of a structure with six modes, 4000 lines from 0.5 Hz to 2000 Hz in
// accelerance, with a little noise (0.5 % of each FRF's RMS on re and im).
//   modes_input FILE
#include <charconv>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

struct Mode {
  double fn_hz, zeta;
  double shape[3];
};

void add(std::string& text, double v) {
  char buffer[32];
  text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: modes_input FILE\n");
    return 2;
  }
  const Mode modes[] = {{62, 0.02, {1, 0.8, 0.5}},    {245, 0.012, {1, -0.2, -0.9}},
                        {252, 0.012, {0.4, 1, -0.6}}, {610, 0.015, {1, -1, 0.7}},
                        {1180, 0.01, {-0.5, 1, 1}},   {1730, 0.02, {1, 0.3, -1}}};
  const std::size_t lines = 4000;
  const double df = 0.5;
  std::vector<std::complex<double>> h(3 * lines);
  for (std::size_t k = 0; k < lines; ++k) {
    const double w = 2.0 * std::numbers::pi * df * static_cast<double>(k + 1);
    for (const Mode& m : modes) {
      const double wn = 2.0 * std::numbers::pi * m.fn_hz;
      const std::complex<double> term =
          -w * w / std::complex<double>(wn * wn - w * w, 2.0 * m.zeta * wn * w);
      for (int o = 0; o < 3; ++o) h[o * lines + k] += m.shape[o] * term;
    }
  }
  std::mt19937_64 engine(1);
  std::normal_distribution<double> normal;
  for (int o = 0; o < 3; ++o) {
    double energy = 0;
    for (std::size_t k = 0; k < lines; ++k) energy += std::norm(h[o * lines + k]);
    const double sd = 0.005 * std::sqrt(energy / lines);
    for (std::size_t k = 0; k < lines; ++k)
      h[o * lines + k] += std::complex<double>(sd * normal(engine), sd * normal(engine));
  }
  std::string text =
      "# vibfrf-lab average: H1 = Gfx/Gff\n# form: accelerance\n# units: (m/s^2)/N\n"
      "# exponential sigma: 0 1/s\n# responses: p1 p2 p3\n# f_Hz re_p1 im_p1 re_p2 im_p2 re_p3 "
      "im_p3\n";
  for (std::size_t k = 0; k < lines; ++k) {
    add(text, df * static_cast<double>(k + 1));
    for (int o = 0; o < 3; ++o) {
      text += ' ';
      add(text, h[o * lines + k].real());
      text += ' ';
      add(text, h[o * lines + k].imag());
    }
    text += '\n';
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << text;
  return out.good() ? 0 : 1;
}
