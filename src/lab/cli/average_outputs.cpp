#include "lab/cli/average_outputs.hpp"

#include <cmath>
#include <functional>
#include <numbers>
#include <string_view>
#include <vector>

#include "lab/cli/average_summary.hpp"
#include "lab/cli/frf_uff_output.hpp"
#include "lab/estimate/plot_samples.hpp"
#include "lab/io/result_header.hpp"
#include "lab/io/table_text.hpp"
#include "lab/parallel.hpp"

namespace vibfrf::lab {
namespace {

// A result table: its file name and what makes its text.
struct Table {
  std::string name;
  std::function<std::string()> make;
};

// The header shared by every table of a run; each table sets its title, form and units.
ResultHeader run_header(const HitSet& set, const Average& a, const AverageSettings& settings) {
  ResultHeader h;
  h.fs = a.fs;
  h.n = a.n;
  h.df = a.df;
  h.hits_used = a.hits_used;
  h.hits_read = a.hits.size();
  h.windows = windows_text(settings.windows);
  h.sigma = a.sigma;
  h.response_labels = set.response_labels;
  return h;
}

std::vector<std::string> columns(const HitSet& set,
                                 std::initializer_list<const char*> per_response) {
  std::vector<std::string> names = {"f_Hz"};
  for (const std::string& label : set.response_labels)
    for (const char* part : per_response) names.push_back(std::string(part) + "_" + label);
  return names;
}

// The text of f = k·df for every line k = 0 … N/2, made once: ten tables start their rows with
// it, and printing the frequencies over and over cost as much as a third of the printing.
class LineFrequencies {
 public:
  LineFrequencies(std::size_t lines, double df) {
    text_.reserve(lines * 12);
    ends_.reserve(lines);
    for (std::size_t k = 0; k < lines; ++k) {
      append_number(text_, static_cast<double>(k) * df);
      ends_.push_back(text_.size());
    }
  }
  std::string_view operator[](std::size_t k) const {
    const std::size_t begin = k == 0 ? 0 : ends_[k - 1];
    return std::string_view(text_).substr(begin, ends_[k] - begin);
  }

 private:
  std::string text_;
  std::vector<std::size_t> ends_;
};

// The header, then one row per line k = 0 … N/2 at f = k·df, with each response's fields as
// `fields` writes them.
using Fields = void (*)(TableText&, const ResponseEstimates&, std::size_t);
std::string line_table(const std::string& header, const Average& a, const LineFrequencies& f,
                       Fields fields) {
  TableText t;
  t.reserve(header.size() + a.gff.size() * (24 + a.responses.size() * 50));
  t.raw(header);
  for (std::size_t k = 0; k < a.gff.size(); ++k) {
    t.field(f[k]);
    for (const ResponseEstimates& r : a.responses) fields(t, r, k);
    t.end_row();
  }
  return t.take();
}

template <std::vector<Complex> ResponseEstimates::*frf>
void complex_fields(TableText& t, const ResponseEstimates& r, std::size_t k) {
  t.field((r.*frf)[k].real());
  t.field((r.*frf)[k].imag());
}

template <std::vector<Complex> ResponseEstimates::*frf>
void magnitude_phase_fields(TableText& t, const ResponseEstimates& r, std::size_t k) {
  const Complex v = (r.*frf)[k];
  t.field(std::abs(v));
  t.field(std::atan2(v.imag(), v.real()) * (180.0 / std::numbers::pi));
}

template <std::vector<Complex> ResponseEstimates::*frf>
void add_frf(std::vector<Table>& tables, const std::string& name, const std::string& formula,
             ResultHeader h, const HitSet& set, const Average& a, const LineFrequencies& f) {
  h.title = name + " = " + formula;
  tables.push_back(
      {name + ".txt", [=, &set, &a, &f] {
         return line_table(header_text(h, columns(set, {"re", "im"})), a, f, complex_fields<frf>);
       }});
  h.title += ", magnitude and phase in degrees";
  tables.push_back({name + "_mp.txt", [=, &set, &a, &f] {
                      return line_table(header_text(h, columns(set, {"magnitude", "phase_deg"})), a,
                                        f, magnitude_phase_fields<frf>);
                    }});
}

void add_spectra(std::vector<Table>& tables, ResultHeader h, const HitSet& set, const Average& a,
                 const LineFrequencies& f, const AverageSettings& settings) {
  const std::string unit(unit_of(settings.response_type));
  h.form.clear();
  h.title = "coherence = |Gfx|^2/(Gff Gxx)";
  h.units = "1";
  tables.push_back({"coherence.txt", [=, &set, &a, &f] {
                      return line_table(header_text(h, columns(set, {"coherence"})), a, f,
                                        [](TableText& t, const ResponseEstimates& r,
                                           std::size_t k) { t.field(r.coherence[k]); });
                    }});
  h.title = "Gff, the force's one-sided autospectrum";
  h.units = "N^2/Hz";
  tables.push_back({"Gff.txt", [=, &a, &f] {
                      TableText t;
                      t.raw(header_text(h, {"f_Hz", "Gff"}));
                      for (std::size_t k = 0; k < a.gff.size(); ++k) {
                        t.field(f[k]);
                        t.field(a.gff[k]);
                        t.end_row();
                      }
                      return t.take();
                    }});
  h.title = "Gxx, the responses' one-sided autospectra";
  h.units = "(" + unit + ")^2/Hz";
  tables.push_back({"Gxx.txt", [=, &set, &a, &f] {
                      return line_table(header_text(h, columns(set, {"Gxx"})), a, f,
                                        [](TableText& t, const ResponseEstimates& r,
                                           std::size_t k) { t.field(r.gxx[k]); });
                    }});
  h.title = "Gfx = mean conj(F) X, one-sided cross spectrum";
  h.units = "N (" + unit + ")/Hz";
  tables.push_back({"Gfx.txt", [=, &set, &a, &f] {
                      return line_table(header_text(h, columns(set, {"re", "im"})), a, f,
                                        complex_fields<&ResponseEstimates::gfx>);
                    }});
}

std::string hits_table(ResultHeader h, const HitSet& set, const Average& a) {
  h.form.clear();
  h.title = "the hits and their checks";
  h.units = "s, N, ms, Hz";
  const std::vector<std::string> names = {"hit",          "start_s",  "peak_N",  "pulse_ms",
                                          "double_hit",   "overload", "leakage", "rolloff10_Hz",
                                          "rolloff20_Hz", "used",     "source"};
  TableText t('\t');
  t.raw(header_text(h, names, '\t'));
  const auto flag = [](bool b) { return b ? "yes" : "no"; };
  for (std::size_t k = 0; k < a.hits.size(); ++k) {
    const HitReport& r = a.hits[k];
    t.field(std::to_string(k + 1));
    t.field(set.hits[k].start_s);
    t.field(r.peak_n);
    t.field(r.pulse_s * 1000.0);
    t.field(flag(r.double_hit));
    t.field(flag(r.overload()));
    t.field(flag(r.leakage));
    t.field(r.rolloff.db10_hz);
    t.field(r.rolloff.db20_hz);
    t.field(flag(r.used));
    t.field(set.hits[k].source);
    t.end_row();
  }
  return t.take();
}

// Every hit's force and responses, thinned out for a picture (the report plots them): in full
// over 0.1 s from the impact, the rest in blocks that keep the peaks. t_s counts from the hit's
// first sample, so that hits lie over each other.
std::string hits_time_table(ResultHeader h, const HitSet& set, const Average& a,
                            std::string_view response_unit) {
  h.form.clear();
  h.title = "every hit's records, thinned out for plotting (in full around the impact)";
  h.units = "s, N, " + std::string(response_unit);
  std::vector<std::string> names = {"hit", "t_s", "force"};
  for (const std::string& label : set.response_labels) names.push_back(label);
  TableText t;
  t.raw(header_text(h, names));
  const std::size_t impact = std::min(a.n / 4, static_cast<std::size_t>(std::lround(0.1 * a.fs)));
  for (std::size_t k = 0; k < set.hits.size(); ++k) {
    const Hit& hit = set.hits[k];
    const std::vector<double>& first_response =
        hit.responses.empty() ? hit.force : hit.responses[0];
    for (const std::size_t i : plot_samples(hit.force, first_response, impact, 2048)) {
      t.field(static_cast<double>(k + 1));
      t.field(static_cast<double>(i) / a.fs);
      t.field(hit.force[i]);
      for (const std::vector<double>& response : hit.responses) t.field(response[i]);
      t.end_row();
    }
  }
  return t.take();
}

}  // namespace

void write_average_results(OutputFolder& folder, const HitSet& set, const Average& a,
                           const AverageSettings& settings) {
  ResultHeader h = run_header(set, a, settings);
  h.form = std::string(name_of(settings.form));
  h.units = std::string(unit_of(settings.form));
  const LineFrequencies f(a.gff.size(), a.df);
  std::vector<Table> tables;
  add_frf<&ResponseEstimates::h1>(tables, "H1", "Gfx/Gff", h, set, a, f);
  add_frf<&ResponseEstimates::h2>(tables, "H2", "Gxx/Gxf", h, set, a, f);
  add_frf<&ResponseEstimates::hv>(
      tables, "Hv", "(Gxx - Gff + sqrt((Gff - Gxx)^2 + 4|Gfx|^2))/(2 Gxf)", h, set, a, f);
  add_spectra(tables, h, set, a, f, settings);
  tables.push_back({"hits.txt", [=, &set, &a] { return hits_table(h, set, a); }});
  const std::string_view response_unit = unit_of(settings.response_type);
  tables.push_back(
      {"hits_time.txt", [=, &set, &a] { return hits_time_table(h, set, a, response_unit); }});

  // Each table is written as soon as it is made, so that only a few are held at a time. frf.uff,
  // the longest to make, goes first, so that the cores end together.
  for_each_index(tables.size() + 1, [&](std::size_t i) {
    if (i == 0) {
      write_frf_uff(folder, set, a, settings);
    } else {
      folder.write(tables[i - 1].name, tables[i - 1].make());
    }
  });
}

}  // namespace vibfrf::lab
