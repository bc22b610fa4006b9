#include "lab/cli/average_outputs.hpp"

#include <cmath>
#include <numbers>

#include "lab/cli/average_summary.hpp"
#include "lab/cli/frf_uff_output.hpp"
#include "lab/io/result_header.hpp"
#include "lab/io/table_text.hpp"

namespace vibfrf::lab {
namespace {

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

std::vector<std::string> columns(const HitSet& set, std::initializer_list<const char*> per_response) {
  std::vector<std::string> names = {"f_Hz"};
  for (const std::string& label : set.response_labels)
    for (const char* part : per_response) names.push_back(std::string(part) + "_" + label);
  return names;
}

// One row per line k = 0 … N/2 at f = k·df, each response's fields written by `fields`.
template <class Fields>
std::string table(const std::string& header, const Average& a, Fields fields) {
  TableText t;
  const std::size_t lines = a.gff.size();
  t.reserve(header.size() + lines * (20 + a.responses.size() * 48));
  std::string text = header;
  for (std::size_t k = 0; k < lines; ++k) {
    t.field(static_cast<double>(k) * a.df);
    for (const ResponseEstimates& r : a.responses) fields(t, r, k);
    t.end_row();
  }
  return text + t.text();
}

void write_frf(OutputFolder& folder, const std::string& name, ResultHeader h,
               const HitSet& set, const Average& a, std::vector<Complex> ResponseEstimates::*frf) {
  h.title = name + (name == "H1"   ? " = Gfx/Gff"
                    : name == "H2" ? " = Gxx/Gxf"
                                   : " = (Gxx - Gff + sqrt((Gff - Gxx)^2 + 4|Gfx|^2))/(2 Gxf)");
  folder.write(name + ".txt",
               table(header_text(h, columns(set, {"re", "im"})), a,
                     [frf](TableText& t, const ResponseEstimates& r, std::size_t k) {
                       t.field((r.*frf)[k].real());
                       t.field((r.*frf)[k].imag());
                     }));
  h.title += ", magnitude and phase in degrees";
  folder.write(name + "_mp.txt",
               table(header_text(h, columns(set, {"magnitude", "phase_deg"})), a,
                     [frf](TableText& t, const ResponseEstimates& r, std::size_t k) {
                       const Complex v = (r.*frf)[k];
                       t.field(std::abs(v));
                       t.field(std::atan2(v.imag(), v.real()) * (180.0 / std::numbers::pi));
                     }));
}

void write_spectra(OutputFolder& folder, ResultHeader h, const HitSet& set, const Average& a,
                   const AverageSettings& settings) {
  const std::string unit(unit_of(settings.response_type));
  h.form.clear();
  h.title = "coherence = |Gfx|^2/(Gff Gxx)";
  h.units = "1";
  folder.write("coherence.txt",
               table(header_text(h, columns(set, {"coherence"})), a,
                     [](TableText& t, const ResponseEstimates& r, std::size_t k) {
                       t.field(r.coherence[k]);
                     }));
  h.title = "Gff, the force's one-sided autospectrum";
  h.units = "N^2/Hz";
  {
    TableText t;
    for (std::size_t k = 0; k < a.gff.size(); ++k) {
      t.field(static_cast<double>(k) * a.df);
      t.field(a.gff[k]);
      t.end_row();
    }
    folder.write("Gff.txt", header_text(h, {"f_Hz", "Gff"}) + t.text());
  }
  h.title = "Gxx, the responses' one-sided autospectra";
  h.units = "(" + unit + ")^2/Hz";
  folder.write("Gxx.txt", table(header_text(h, columns(set, {"Gxx"})), a,
                                [](TableText& t, const ResponseEstimates& r, std::size_t k) {
                                  t.field(r.gxx[k]);
                                }));
  h.title = "Gfx = mean conj(F) X, one-sided cross spectrum";
  h.units = "N (" + unit + ")/Hz";
  folder.write("Gfx.txt", table(header_text(h, columns(set, {"re", "im"})), a,
                                [](TableText& t, const ResponseEstimates& r, std::size_t k) {
                                  t.field(r.gfx[k].real());
                                  t.field(r.gfx[k].imag());
                                }));
}

void write_hits(OutputFolder& folder, ResultHeader h, const HitSet& set, const Average& a) {
  h.form.clear();
  h.title = "the hits and their checks";
  h.units = "s, N, ms, Hz";
  const std::vector<std::string> names = {"hit",      "start_s",      "peak_N",       "pulse_ms",
                                          "double_hit", "overload",   "leakage",      "rolloff10_Hz",
                                          "rolloff20_Hz", "used",     "source"};
  TableText t('\t');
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
  folder.write("hits.txt", header_text(h, names, '\t') + t.text());
}

}  // namespace

void write_average_results(OutputFolder& folder, const HitSet& set, const Average& a,
                           const AverageSettings& settings) {
  ResultHeader h = run_header(set, a, settings);
  h.form = std::string(name_of(settings.form));
  h.units = std::string(unit_of(settings.form));
  write_frf(folder, "H1", h, set, a, &ResponseEstimates::h1);
  write_frf(folder, "H2", h, set, a, &ResponseEstimates::h2);
  write_frf(folder, "Hv", h, set, a, &ResponseEstimates::hv);
  write_spectra(folder, h, set, a, settings);
  write_hits(folder, h, set, a);
  write_frf_uff(folder, set, a, settings);
}

}  // namespace vibfrf::lab
