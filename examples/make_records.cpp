// make_records: writes the force and acceleration records of a simulated impact test, in the
// input format of vibfrf (or as CSV tables), and prints the properties of the simulated structure
// and of every hit so that they can be compared with what the analysis finds. One record, a
// series of hits, or one continuous recording of them; see print_usage() and hits.hpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "command_line.hpp"
#include "hits.hpp"

namespace vibfrf::examples {

void print_usage() {
  const ImpactTest d;
  const Mode& m = d.modes.front();
  const DoubleHit bounce;
  const Clipping clip;
  std::printf(
      "Usage: make_records [OPTION VALUE | OPTION=VALUE]...\n"
      "Writes the force and the acceleration of a simulated impact test, one \"time amplitude\"\n"
      "pair a line, as input records for vibfrf. The structure has one mode, or more with\n"
      "--mode2, --mode3, ...; its response to a half-sine force pulse is the exact closed-form\n"
      "solution, starting at rest. Units are SI: kg, N/m, N*s/m, s, N, m/s^2.\n"
      "\n"
      "  --out DIR            directory of the records, made if missing (default .)\n"
      "  --force-file NAME    force record, in DIR (default force.txt)\n"
      "  --accel-file NAME    acceleration record, in DIR (default accel.txt)\n"
      "  --rate HZ            samples per second (default %g)\n"
      "  --samples N          samples in each record, 2 to %zu (default %zu)\n"
      "  --mass KG            mass of mode 1 (default %g)\n"
      "  --stiffness N/M      stiffness of mode 1 (default %g)\n"
      "  --damping N*S/M      viscous damping of mode 1 (default %g)\n"
      "  --mode2 M,K,C        adds a second mode with mass M, stiffness K and damping C\n"
      "                       (--mode3, --mode4, ... up to --mode20 add more, in order)\n"
      "  --pulse S            length of the half-sine force pulse (default %g)\n"
      "  --force N            peak force of the pulse (default %g)\n"
      "  --delay S            start of the pulse (default %g, so that its rise is sampled)\n"
      "  --noise-force N      standard deviation of noise on the force (default 0)\n"
      "  --noise-accel M/S^2  standard deviation of noise on the acceleration (default 0)\n"
      "  --seed N             seed of the noise, 0 to 2^64-1 (default %llu)\n"
      "  --help               prints this text\n"
      "\n"
      "Several hits, response points, tables and continuous recordings:\n"
      "  --hits N             N hits (1 to %zu), one record each: hitK_force.txt and\n"
      "                       hitK_accel.txt, K = 1 to N\n"
      "  --force-spread F     hit K's peak force is --force times 1 + F*u, u drawn from the seed\n"
      "                       in [-1, 1); 0 <= F < 1 (default 0.2 with --hits, --table or\n"
      "                       --continuous, else 0; 0 makes every hit's force equal)\n"
      "  --double-hit K[,D[,F]]  hit K bounces: a second pulse D s after the first starts\n"
      "                       (default %g; at least the pulse and two sample intervals),\n"
      "                       with F of its peak force (default %g, 0 < F <= 1)\n"
      "  --clip K[,L]         hit K's acceleration at every point is clipped at L times its\n"
      "                       largest magnitude (default %g, 0 < L < 1), noise included\n"
      "  --shapeR V1,...,VP   mode R's shape at response points 1 to P (R from 1); give one for\n"
      "                       every mode; with P > 1 the accelerations are hitK_accel1.txt to\n"
      "                       hitK_accelP.txt (accel1.txt ... for a single record)\n"
      "  --table              one CSV table a hit instead of pairs: hitK.csv, with the header\n"
      "                       time_s,force_N,accel_m/s2 (accel1_m/s2,accel2_m/s2,... with\n"
      "                       several points), numbers that read back exactly\n"
      "  --continuous         every hit in one recording (--force-file and --accel-file, or\n"
      "                       recording.csv with --table), impact K at --delay + (K-1)*S,\n"
      "                       S the --interval\n"
      "  --interval S         time between the impacts of --continuous (default %g)\n"
      "\n"
      "The defaults give fn = 100 Hz, zeta = 2 %%, a 2 s record and frequency lines 0.5 Hz apart.\n"
      "Every mode needs positive damping below critical (zeta < 1); the pulse must last two\n"
      "sample intervals or more and end by the last sample. The noise is Gaussian, drawn from\n"
      "std::mt19937_64 through a Box-Muller transform: for a seed, the same numbers with any\n"
      "C++ library.\n"
      "\n"
      "The model: mode r is a mass-spring-damper (m_r, k_r, c_r) driven by the force, a_r(t)\n"
      "its acceleration, and the acceleration at response point p is sum_r shape_r(p)*a_r(t),\n"
      "so that the accelerance at p is sum_r shape_r(p)*(jw)^2/(k_r - m_r w^2 + j c_r w).\n"
      "Without --shapeR there is one point where every shape is 1. A second pulse or another\n"
      "impact adds its own exact response (superposition), however the responses overlap.\n"
      "Hit K's noise is drawn with the seed + (K-1)*0x9E3779B97F4A7C15 (hit 1: the seed), the\n"
      "peak forces from a stream of their own. In a continuous recording --delay is the first\n"
      "impact (default there 0.1 s), --samples counts the whole recording (default: up to one\n"
      "interval after the last impact), its noise is drawn with the seed, and the clipped hit\n"
      "runs from its impact to the next. The summary gives every mode, shape and hit, and\n"
      "the files written.\n"
      "\n"
      "Exit status: 0 records written, 1 a record could not be written, 2 a bad command line.\n",
      d.rate, max_samples, d.samples, m.mass, m.stiffness, m.damping, d.pulse_length, d.force_peak,
      d.delay, static_cast<unsigned long long>(d.seed), max_hits, bounce.delay, bounce.fraction,
      clip.level, HitSeries{}.interval);
}

namespace {

constexpr int status_written = 0;
constexpr int status_not_written = 1;
constexpr int status_bad_command_line = 2;

// What the summary says of a hit, measured on its samples.
struct HitReport {
  double start = 0.0;          // s, of the first pulse
  double largest_force = 0.0;  // N, the largest force sample
  std::vector<double> clip_limit;
  std::vector<std::size_t> at_limit;  // samples at ± the limit, by point
};

HitReport report_of(const HitSeries& series, std::size_t hit, const HitRecords& records,
                    double start, std::size_t first, std::size_t end) {
  HitReport report;
  report.start = start;
  report.largest_force =
      *std::max_element(records.force.begin() + first, records.force.begin() + end);
  if (series.clipping.hit != hit) return report;
  for (const std::vector<double>& a : records.acceleration) {
    double limit = 0.0;
    for (std::size_t i = first; i < end; ++i) limit = std::max(limit, std::abs(a[i]));
    report.clip_limit.push_back(limit);
    report.at_limit.push_back(static_cast<std::size_t>(std::count_if(
        a.begin() + first, a.begin() + end, [&](double v) { return std::abs(v) == limit; })));
  }
  return report;
}

std::string joined(const std::vector<std::string>& paths) {
  std::string text;
  for (std::size_t i = 0; i < paths.size(); ++i)
    text += (i == 0 ? "" : i + 1 == paths.size() ? " and " : ", ") + paths[i];
  return text;
}

void print_summary(const Settings& s, const std::vector<HitReport>& reports,
                   const std::vector<std::string>& written) {
  const HitSeries& series = s.series;
  const ImpactTest& t = series.test;
  for (std::size_t i = 0; i < t.modes.size(); ++i) {
    const Mode& m = t.modes[i];
    std::printf("mode %zu: mass %g kg, stiffness %g N/m, damping %g N*s/m\n", i + 1, m.mass,
                m.stiffness, m.damping);
    std::printf("  natural frequency fn    %.6g Hz\n", m.natural_frequency());
    std::printf("  damping ratio zeta      %.6g (%.4g %%)\n", m.damping_ratio(),
                100.0 * m.damping_ratio());
    std::printf("  damped frequency fd     %.6g Hz\n", m.damped_frequency());
    std::printf("  static compliance 1/k   %.6g m/N\n", m.static_compliance());
  }
  const double length = static_cast<double>(t.samples) / t.rate;
  std::printf("sample rate    %g samples/s\n", t.rate);
  std::printf("record length  %g s, %zu samples, frequency lines %g Hz apart\n", length, t.samples,
              1.0 / length);
  std::printf("pulse          half-sine %g s long, peak force %g N, from %g s\n", t.pulse_length,
              t.force_peak, t.delay);
  if (t.noise_force > 0.0 || t.noise_accel > 0.0)
    std::printf("noise          force %g N, acceleration %g m/s^2, seed %llu\n", t.noise_force,
                t.noise_accel, static_cast<unsigned long long>(t.seed));
  if (s.extended) {
    for (std::size_t r = 0; r < series.shapes.size(); ++r) {
      std::string values;
      for (const double v : series.shapes[r]) values.append(" ").append(shortest_text(v));
      std::printf("mode %zu shape  %s\n", r + 1, values.c_str());
    }
    if (s.take == Take::continuous)
      std::printf("recording      %zu impacts %s s apart, the first at %s s\n", series.hits,
                  shortest_text(series.interval).c_str(), shortest_text(t.delay).c_str());
    std::printf("hits           %zu, peak forces within +-%g %% of %g N\n", series.hits,
                100.0 * series.force_spread, t.force_peak);
    for (std::size_t k = 1; k <= reports.size(); ++k)
      std::printf("hit %-10zu at %s s, peak force %s N, largest force sample %s N\n", k,
                  shortest_text(reports[k - 1].start).c_str(),
                  shortest_text(peak_force(series, k)).c_str(),
                  shortest_text(reports[k - 1].largest_force).c_str());
  }
  if (const DoubleHit& d = series.double_hit; d.hit != 0) {
    const double peak = peak_force(series, d.hit);
    std::printf(
        "double hit     hit %zu, second pulse at %s s, peak force %s N (%s of %s N, %s s "
        "after the first)\n",
        d.hit, shortest_text(reports[d.hit - 1].start + d.delay).c_str(),
        shortest_text(d.fraction * peak).c_str(), shortest_text(d.fraction).c_str(),
        shortest_text(peak).c_str(), shortest_text(d.delay).c_str());
  }
  if (const Clipping& c = series.clipping; c.hit != 0) {
    const HitReport& r = reports[c.hit - 1];
    std::printf("clipped hit    hit %zu, acceleration at %s of its largest magnitude\n", c.hit,
                shortest_text(c.level).c_str());
    for (std::size_t p = 0; p < r.clip_limit.size(); ++p)
      std::printf("  point %-7zu +-%s m/s^2, %zu samples at the limit\n", p + 1,
                  shortest_text(r.clip_limit[p]).c_str(), r.at_limit[p]);
  }
  for (std::size_t i = 0; i < written.size(); ++i)
    std::printf("records        %s\n", written[i].c_str());
}

bool all_finite(const HitRecords& records) {
  const auto finite = [](const std::vector<double>& v) {
    return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
  };
  return finite(records.force) &&
         std::all_of(records.acceleration.begin(), records.acceleration.end(), finite);
}

// Samples every record and writes it; the reports and the "records" lines come back. A record
// that is not finite, or a file that cannot be written, stops the run and removes the files
// written before it, so that a failed run does not leave a series that looks complete.
int generate(const Settings& s, std::vector<HitReport>& reports, std::vector<std::string>& lines) {
  const HitSeries& series = s.series;
  std::vector<std::filesystem::path> written;
  const auto write = [&](const HitRecords& records, const std::vector<std::string>& names) {
    if (!all_finite(records)) {
      std::fprintf(stderr,
                   "make_records: the response overflows double precision; choose values "
                   "nearer to the defaults\n");
      return status_bad_command_line;
    }
    try {
      std::filesystem::create_directories(s.out);
      write_hit_records(records, s.out, names, s.layout, &written);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "make_records: %s\n", e.what());
      return status_not_written;
    }
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back((s.out / name).string());
    lines.push_back(joined(paths));
    return status_written;
  };
  int status = status_written;
  if (s.take == Take::continuous) {
    const HitRecords records = sample_recording(series);
    const auto index_from = [&](double t) {
      return static_cast<std::size_t>(
          std::lower_bound(records.time.begin(), records.time.end(), t) - records.time.begin());
    };
    for (std::size_t k = 1; k <= series.hits; ++k) {
      const std::size_t end =
          k < series.hits ? index_from(impact_time(series, k + 1)) : records.time.size();
      reports.push_back(report_of(series, k, records, impact_time(series, k),
                                  index_from(impact_time(series, k)), end));
    }
    status = write(
        records, record_file_names(series, s.layout, s.force_file, s.accel_file, "recording.csv"));
  } else {
    for (std::size_t k = 1; k <= series.hits && status == status_written; ++k) {
      const HitRecords records = sample_hit(series, k);
      reports.push_back(report_of(series, k, records, series.test.delay, 0, records.time.size()));
      status = write(
          records, s.take == Take::single
                       ? record_file_names(series, s.layout, s.force_file, s.accel_file, "hit1.csv")
                       : hit_file_names(series, k, s.layout));
    }
  }
  if (status != status_written) {
    std::error_code ignored;
    for (const std::filesystem::path& file : written) std::filesystem::remove(file, ignored);
  }
  return status;
}

int run(const std::vector<std::string_view>& args) {
  Settings s;
  try {
    s = parse_command_line(args);
  } catch (const BadCommandLine& e) {
    std::fprintf(stderr, "make_records: %s\nTry 'make_records --help'.\n", e.what());
    return status_bad_command_line;
  }
  if (s.help) {
    print_usage();
    return status_written;
  }
  std::vector<HitReport> reports;
  std::vector<std::string> lines;
  if (const int status = generate(s, reports, lines); status != status_written) return status;
  print_summary(s, reports, lines);
  return status_written;
}

}  // namespace
}  // namespace vibfrf::examples

int main(int argc, char** argv) {
  try {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return vibfrf::examples::run(args);
  } catch (const std::exception& e) {  // out of memory, or a failure of the file system
    std::fprintf(stderr, "make_records: %s\n", e.what());
    return 1;
  }
}
