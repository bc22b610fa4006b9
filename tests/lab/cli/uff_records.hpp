// Inputs for the command tests in universal files: time records of simulated impact tests
// (examples/records.hpp) as dataset 58 records, and one long recording of several impacts.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "lab/io/uff58.hpp"
#include "lab/io/uff58_write.hpp"
#include "records.hpp"
#include "temp_dir.hpp"

namespace vibfrf::lab::test_inputs {

// A real double time record of `samples` at `rate`, starting at `start` s, measured at `point`;
// the force when `force` (ordinate data type 13), an acceleration otherwise (12).
inline Uff58Record time_record(const std::vector<double>& samples, double rate, double start,
                               Dof point, bool force) {
  Uff58Record r;
  r.id_lines = {force ? "hammer" : "accelerometer", "NONE", "NONE", "NONE", "NONE"};
  r.function_type = uff_function::time_response;
  r.response = point;
  r.reference = point;
  r.ordinate_type = uff_ordinate::real_double;
  r.abscissa_min = start;
  r.abscissa_increment = 1.0 / rate;
  r.abscissa = {uff_data::time, 0, 0, 0, "Time", "s"};
  r.ordinate = force ? UffAxis{uff_data::excitation_force, 0, 0, 0, "Force", "N"}
                     : UffAxis{uff_data::acceleration, 0, 0, 0, "Acceleration", "m/s^2"};
  r.re = samples;
  return r;
}

// The force and acceleration records of a simulated hit.
inline std::vector<Uff58Record> hit_records(const examples::ImpactTest& test, Dof force_point,
                                            Dof response_point) {
  const examples::Records r = examples::sample_records(test);
  return {time_record(r.force, test.rate, 0.0, force_point, true),
          time_record(r.acceleration, test.rate, 0.0, response_point, false)};
}

inline void write_uff(const std::filesystem::path& file, const std::vector<Uff58Record>& records,
                      UffEncoding encoding = UffEncoding::binary_little_endian) {
  vibfrf::testing::write_file(file, uff58_text(records, encoding));
}

// One recording of `seconds` at `rate` with an impact of the default structure at each time of
// `impacts` (s, at whole samples) with the peak force of `peaks` (N): the exact responses to each
// impact, added. Time from 0.
struct Take {
  std::vector<double> time, force, acceleration;
};
inline Take continuous_take(double rate, double seconds, const std::vector<double>& impacts,
                            const std::vector<double>& peaks) {
  Take take;
  std::vector<examples::ImpactTest> tests;
  for (std::size_t k = 0; k < impacts.size(); ++k) {
    examples::ImpactTest test;
    test.delay = impacts[k];
    test.force_peak = peaks[k];
    tests.push_back(test);
  }
  const auto n = static_cast<std::size_t>(seconds * rate);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    double f = 0, a = 0;
    for (const examples::ImpactTest& test : tests) {
      f += examples::force_at(test, t);
      a += examples::acceleration_at(test, t);
    }
    take.time.push_back(t);
    take.force.push_back(f);
    take.acceleration.push_back(a);
  }
  return take;
}

// The take as a table: "time,force,accel" and a row per sample.
inline std::string take_table(const Take& take) {
  std::string text = "time,force,accel\n";
  char row[96];
  for (std::size_t i = 0; i < take.time.size(); ++i) {
    std::snprintf(row, sizeof row, "%.17g,%.17g,%.17g\n", take.time[i], take.force[i],
                  take.acceleration[i]);
    text += row;
  }
  return text;
}

}  // namespace vibfrf::lab::test_inputs
