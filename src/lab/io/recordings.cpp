#include "lab/io/recordings.hpp"

#include <algorithm>
#include <cmath>

#include "lab/failure.hpp"
#include "lab/io/file_bytes.hpp"
#include "lab/io/number_text.hpp"
#include "lab/io/time_series.hpp"
#include "lab/parallel.hpp"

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

namespace {

// One hit from its force file and its response file.
Recording read_pair(const std::filesystem::path& ff, const std::filesystem::path& rf,
                    Scales scales) {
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
  return r;
}

}  // namespace

Recordings read_pair_files(std::span<const std::filesystem::path> force_files,
                           std::span<const std::filesystem::path> response_files, Scales scales) {
  Recordings out;
  out.response_labels = {"response"};
  out.list.resize(std::min(force_files.size(), response_files.size()));
  for_each_index(out.list.size(), [&](std::size_t k) {
    out.list[k] = read_pair(force_files[k], response_files[k], scales);
  });
  return out;
}

Recordings read_table_files(std::span<const std::filesystem::path> files,
                            std::span<const std::size_t> columns, Scales scales) {
  Recordings out;
  out.list.resize(files.size());
  std::vector<std::string> first_labels;
  for_each_index(files.size(), [&](std::size_t k) {
    TimeSeries series = parse_table(read_file_bytes(files[k]), files[k], columns);
    Recording& r = out.list[k];
    r.fs = sample_rate(series, files[k]);
    r.source = files[k].string();
    r.start_s = series.time.front();
    r.force = std::move(series.channels[0]);
    scale(r.force, scales.force);
    for (std::size_t c = 1; c < series.channels.size(); ++c) {
      r.responses.push_back(std::move(series.channels[c]));
      scale(r.responses.back(), scales.response);
    }
    if (k == 0) first_labels = std::move(series.labels);
  });
  // The responses are named by the first table's header, or by their columns.
  for (std::size_t c = 2; c < columns.size(); ++c) {
    const std::string header = c - 1 < first_labels.size() ? first_labels[c - 1] : "";
    std::string label = clean_label(header, "column_" + std::to_string(columns[c]));
    if (std::find(out.response_labels.begin(), out.response_labels.end(), label) !=
        out.response_labels.end())
      label += "_column_" + std::to_string(columns[c]);
    out.response_labels.push_back(label);
  }
  return out;
}

}  // namespace vibfrf::lab
