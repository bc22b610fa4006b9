// Averaging hits into spectra, FRFs and coherence, with the checks of every hit. No I/O: the
// command reads the hits and writes what this returns.
#pragma once

#include <complex>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "lab/estimate/forms.hpp"
#include "lab/estimate/quality.hpp"
#include "lab/estimate/windows.hpp"

namespace vibfrf::lab {

using Complex = std::complex<double>;

// One hit: the force and every response, sampled together at the run's rate, in SI units.
struct Hit {
  std::string source;  // the input(s) it came from
  double start_s = 0;  // the time of its first sample
  std::vector<double> force;
  std::vector<std::vector<double>> responses;
};

enum class Rejection { automatic, none };

struct AverageSettings {
  WindowSettings windows;
  Form form = Form::accelerance;
  ResponseType response_type = ResponseType::acceleration;
  double double_hit_level = 0.1;  // × the force's peak
  Rejection reject = Rejection::automatic;
};

// What the checks found in one hit.
struct HitReport {
  double peak_n = 0;   // the force's largest magnitude
  double pulse_s = 0;  // the main pulse's length at 5 % of its peak
  bool double_hit = false;
  bool force_overload = false;
  std::vector<bool> response_overload;  // per response
  std::vector<bool> response_constant;  // per response: never changes (a dead channel?)
  bool leakage = false;                 // of any response, as transformed
  double force_kept = 1;                // the force's energy after its windows, over before
  Rolloff rolloff{};
  bool used = false;
  bool overload() const;
};

struct ResponseEstimates {
  std::vector<double> gxx;
  std::vector<Complex> gfx, h1, h2, hv;
  std::vector<double> coherence;
};

struct Average {
  double fs = 0;
  std::size_t n = 0;  // samples per hit
  double df = 0;      // fs/N
  double sigma = 0;   // the exponential window's added decay rate, 1/s
  std::vector<HitReport> hits;
  std::size_t hits_used = 0;
  std::vector<double> gff;
  std::vector<ResponseEstimates> responses;  // the FRFs in the settings' form
};

// Checks every hit, averages those kept (by the settings' rejection), and estimates. The hits
// must share their length and response count (checked where they are read). With no hit kept,
// hits_used is 0 and the spectra are empty.
Average average_hits(std::span<const Hit> hits, double fs, const AverageSettings& settings);

}  // namespace vibfrf::lab
