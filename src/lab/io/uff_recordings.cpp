#include "lab/io/uff_recordings.hpp"

#include <algorithm>
#include <cmath>

#include "lab/failure.hpp"
#include "lab/io/file_bytes.hpp"
#include "lab/io/number_text.hpp"
#include "lab/io/uff58_read.hpp"

namespace vibfrf::lab {
namespace {

// A time record and where it came from.
struct TimeRecord {
  std::filesystem::path file;
  std::size_t number = 0;  // in its file, from 1
  Uff58Record record;
  std::string name() const { return file.string() + ", record " + std::to_string(number); }
};

struct Channel {
  Dof point;
  std::vector<TimeRecord> records;
};

// The samples of one record as a channel of a recording: real, finite, evenly spaced.
struct Samples {
  double fs = 0;
  double start_s = 0;
};

// The sample rate of a time step. Universal files write the step with six digits (E13.5), so that
// 1/1024 s comes back as 9.76563E-04 s and gives 1023.9996 Hz: a rate that lies within those
// digits of a whole number of hertz is taken as that number.
double rate_of_step(double step) {
  const double rate = 1.0 / step;
  const double whole = std::round(rate);
  return whole > 0 && std::abs(rate - whole) <= 5e-6 * rate ? whole : rate;
}

Samples check_time_axis(const TimeRecord& t) {
  const Uff58Record& r = t.record;
  if (r.is_complex())
    throw input_error(t.name(), "a time record with complex values; give real time records");
  if (r.points() < 2)
    throw input_error(
        t.name(), "holds " + std::to_string(r.points()) + " samples; a record needs at least two");
  for (std::size_t k = 0; k < r.points(); ++k)
    if (!std::isfinite(r.re[k]))
      throw input_error(t.name(), "sample " + std::to_string(k + 1) + " is " +
                                      number_text(r.re[k]) + ", not a finite number");
  if (r.even) {
    if (!(r.abscissa_increment > 0) || !std::isfinite(r.abscissa_increment))
      throw input_error(t.name(), "its time increment, " + number_text(r.abscissa_increment) +
                                      " s, gives no sample rate");
    return {rate_of_step(r.abscissa_increment), r.abscissa_min};
  }
  const double step = (r.x.back() - r.x.front()) / static_cast<double>(r.points() - 1);
  if (!(step > 0) || !std::isfinite(step))
    throw input_error(t.name(), "its times do not increase (first " + number_text(r.x.front()) +
                                    " s, last " + number_text(r.x.back()) + " s)");
  for (std::size_t k = 1; k < r.points(); ++k) {
    const double this_step = r.x[k] - r.x[k - 1];
    if (!(std::abs(this_step - step) <= 1e-3 * step))
      throw input_error(t.name(), "the time steps by " + number_text(this_step) +
                                      " s before sample " + std::to_string(k + 1) +
                                      ", but the record's mean step is " + number_text(step) +
                                      " s; samples must be evenly spaced (within 0.1 %)");
  }
  return {rate_of_step(step), r.x.front()};
}

void scale(std::vector<double>& samples, double factor) {
  if (factor == 1.0) return;
  for (double& v : samples) v *= factor;
}

bool in_g(const UffAxis& axis) { return axis.units == "g" || axis.units == "G"; }

}  // namespace

Recordings read_uff_files(std::span<const std::filesystem::path> files, Scales scales) {
  Recordings out;
  std::vector<TimeRecord> forces;
  std::vector<Channel> responses;
  for (const std::filesystem::path& file : files) {
    Uff58File f = parse_uff58(read_file_bytes(file), file);
    out.warnings.insert(out.warnings.end(), f.warnings.begin(), f.warnings.end());
    std::size_t others = 0;
    for (std::size_t k = 0; k < f.records.size(); ++k) {
      Uff58Record& r = f.records[k];
      if (r.function_type != uff_function::time_response) {
        ++others;
        continue;
      }
      if (in_g(r.ordinate) && scales.response == 1.0 &&
          r.ordinate.data_type != uff_data::excitation_force)
        out.warnings.push_back(file.string() + ", record " + std::to_string(k + 1) +
                               ": its units are g; --response-scale 9.80665 turns them into m/s^2");
      TimeRecord t{file, k + 1, std::move(r)};
      if (t.record.ordinate.data_type == uff_data::excitation_force) {
        forces.push_back(std::move(t));
        continue;
      }
      auto channel = std::find_if(responses.begin(), responses.end(),
                                  [&](const Channel& c) { return c.point == t.record.response; });
      if (channel == responses.end())
        channel = responses.insert(responses.end(), Channel{t.record.response, {}});
      channel->records.push_back(std::move(t));
    }
    if (others > 0)
      out.warnings.push_back(file.string() + ": " + std::to_string(others) +
                             (others == 1 ? " record that is not a time record (function type 1) "
                                            "was left out"
                                          : " records that are not time records (function type 1) "
                                            "were left out"));
  }
  const std::string first = files.front().string();
  if (forces.empty())
    throw input_error(first,
                      "no force among the time records: the force is the record whose "
                      "ordinate is excitation force (specific data type 13 in record 9)");
  if (responses.empty())
    throw input_error(first, "no response among the time records, only the force");
  for (const Channel& c : responses)
    if (c.records.size() != forces.size())
      throw input_error(first, "the force has " + std::to_string(forces.size()) +
                                   " time records but response " + dof_text(c.point) + " has " +
                                   std::to_string(c.records.size()) +
                                   "; the k-th force record goes with the k-th record of each "
                                   "response");
  for (const TimeRecord& f : forces)
    if (f.record.response != forces.front().record.response)
      throw input_error(f.name(), "the force is at " + dof_text(f.record.response) + " but in " +
                                      forces.front().name() + " at " +
                                      dof_text(forces.front().record.response) +
                                      "; average the hits of one force point in a run");

  out.points.push_back(forces.front().record.response);
  for (const Channel& c : responses) {
    out.points.push_back(c.point);
    out.response_labels.push_back(dof_text(c.point));
  }
  for (std::size_t k = 0; k < forces.size(); ++k) {
    TimeRecord& f = forces[k];
    const Samples force_axis = check_time_axis(f);
    Recording r;
    r.source = f.name();
    r.fs = force_axis.fs;
    r.start_s = force_axis.start_s;
    for (Channel& c : responses) {
      TimeRecord& t = c.records[k];
      const Samples axis = check_time_axis(t);
      const std::string pair = f.name() + " and " + t.name();
      if (t.record.points() != f.record.points())
        throw input_error(pair, "the force has " + std::to_string(f.record.points()) +
                                    " samples but the response " +
                                    std::to_string(t.record.points()) +
                                    "; the channels of a hit must be sampled together");
      if (std::abs(axis.fs - force_axis.fs) > 1e-3 * force_axis.fs)
        throw input_error(pair, "the force is sampled at " + number_text(force_axis.fs) +
                                    " Hz but the response at " + number_text(axis.fs) + " Hz");
      if (std::abs(axis.start_s - force_axis.start_s) > 0.5 / force_axis.fs)
        throw input_error(pair, "the force starts at " + number_text(force_axis.start_s) +
                                    " s but the response at " + number_text(axis.start_s) + " s");
      r.source += " + record " + std::to_string(t.number);
      if (t.file != f.file) r.source += " of " + t.file.string();
      r.responses.push_back(std::move(t.record.re));
      scale(r.responses.back(), scales.response);
    }
    r.force = std::move(f.record.re);
    scale(r.force, scales.force);
    out.list.push_back(std::move(r));
  }
  return out;
}

}  // namespace vibfrf::lab
