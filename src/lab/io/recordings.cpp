#include "lab/io/recordings.hpp"

#include <cmath>

#include "lab/failure.hpp"
#include "lab/io/file_bytes.hpp"
#include "lab/io/number_text.hpp"
#include "lab/io/time_series.hpp"

namespace vibfrf::lab {
namespace {

void scale(std::vector<double>& samples, double factor) {
  if (factor == 1.0) return;
  for (double& v : samples) v *= factor;
}

}  // namespace

std::string clean_label(std::string_view label, std::string_view fallback) {
  std::string clean;
  for (const char c : label) {
    const bool separator = c == ' ' || c == '\t' || c == ',' || c == ';' || c == '"';
    if (!separator || (!clean.empty() && clean.back() != '_')) clean += separator ? '_' : c;
  }
  while (!clean.empty() && clean.back() == '_') clean.pop_back();
  return clean.empty() ? std::string(fallback) : clean;
}

Recordings read_pair_files(std::span<const std::filesystem::path> force_files,
                           std::span<const std::filesystem::path> response_files, Scales scales) {
  Recordings out;
  out.response_labels = {"response"};
  for (std::size_t k = 0; k < force_files.size() && k < response_files.size(); ++k) {
    const auto& ff = force_files[k];
    const auto& rf = response_files[k];
    TimeSeries force = parse_pairs(read_file_bytes(ff), ff);
    TimeSeries response = parse_pairs(read_file_bytes(rf), rf);
    const double force_fs = sample_rate(force, ff);
    const double response_fs = sample_rate(response, rf);
    const std::string pair = ff.string() + " and " + rf.string();
    if (force.time.size() != response.time.size())
      throw input_error(pair, "the force has " + std::to_string(force.time.size()) +
                                  " samples but the response " +
                                  std::to_string(response.time.size()) +
                                  "; the two channels of a hit must be sampled together");
    if (std::abs(force_fs - response_fs) > 1e-3 * force_fs)
      throw input_error(pair, "the force is sampled at " + number_text(force_fs) +
                                  " Hz but the response at " + number_text(response_fs) + " Hz");
    if (std::abs(force.time.front() - response.time.front()) > 0.5 / force_fs)
      throw input_error(pair, "the force starts at " + number_text(force.time.front()) +
                                  " s but the response at " + number_text(response.time.front()) +
                                  " s");
    Recording r;
    r.source = ff.string() + " + " + rf.string();
    r.fs = force_fs;
    r.start_s = force.time.front();
    r.force = std::move(force.channels[0]);
    r.responses.push_back(std::move(response.channels[0]));
    scale(r.force, scales.force);
    scale(r.responses[0], scales.response);
    out.list.push_back(std::move(r));
  }
  return out;
}

Recordings read_table_files(std::span<const std::filesystem::path> files,
                            std::span<const std::size_t> columns, Scales scales) {
  Recordings out;
  for (const auto& file : files) {
    TimeSeries series = parse_table(read_file_bytes(file), file, columns);
    Recording r;
    r.fs = sample_rate(series, file);
    r.source = file.string();
    r.start_s = series.time.front();
    r.force = std::move(series.channels[0]);
    scale(r.force, scales.force);
    for (std::size_t c = 1; c < series.channels.size(); ++c) {
      r.responses.push_back(std::move(series.channels[c]));
      scale(r.responses.back(), scales.response);
    }
    if (out.response_labels.empty()) {
      for (std::size_t c = 1; c < series.channels.size(); ++c) {
        const std::string header = c < series.labels.size() ? series.labels[c] : "";
        out.response_labels.push_back(
            clean_label(header, "column_" + std::to_string(columns[c + 1])));
      }
    }
    out.list.push_back(std::move(r));
  }
  return out;
}

}  // namespace vibfrf::lab
