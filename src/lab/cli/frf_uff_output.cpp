#include "lab/cli/frf_uff_output.hpp"

#include <array>
#include <ctime>

#include "lab/cli/average_summary.hpp"
#include "lab/io/number_text.hpp"
#include "lab/io/uff58_write.hpp"

namespace vibfrf::lab {

std::string uff_date_now() {
  static constexpr std::array<const char*, 12> months = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%s-%02d %02d:%02d:%02d", t.tm_mday,
                months[static_cast<std::size_t>(t.tm_mon)], t.tm_year % 100, t.tm_hour, t.tm_min,
                t.tm_sec);
  return text;
}

UffAxis numerator_axis(Form form) {
  switch (form) {
    case Form::mobility: return {uff_data::velocity, 0, 0, 0, "Velocity", "m/s"};
    case Form::receptance: return {uff_data::displacement, 0, 0, 0, "Displacement", "m"};
    case Form::accelerance: break;
  }
  return {uff_data::acceleration, 0, 0, 0, "Acceleration", "m/s^2"};
}

UffAxis frequency_axis() { return {uff_data::frequency, 0, 0, 0, "Frequency", "Hz"}; }
UffAxis force_axis() { return {uff_data::excitation_force, 0, 0, 0, "Force", "N"}; }
UffAxis coherence_axis() { return {uff_data::general, 0, 0, 0, "Coherence", "NONE"}; }

void write_frf_uff(OutputFolder& folder, const HitSet& set, const Average& a,
                   const AverageSettings& settings) {
  const std::string date = uff_date_now();
  const std::string run = "vibfrf-lab average: " + std::to_string(a.hits_used) + " hits used of " +
                          std::to_string(a.hits.size()) + "; " + windows_text(settings.windows);
  const std::string sigma = "exponential sigma=" + number_text(a.sigma);
  // The frequency lines' common fields; each record sets what it is.
  Uff58Record base;
  base.abscissa_min = 0;
  base.abscissa_increment = a.df;
  base.abscissa = frequency_axis();
  base.reference = set.force_point;

  std::vector<Uff58Record> records;
  for (int kind = 0; kind < 2; ++kind) {
    const bool frf = kind == 0;
    for (std::size_t r = 0; r < a.responses.size(); ++r) {
      const ResponseEstimates& e = a.responses[r];
      Uff58Record rec = base;
      const std::string points = dof_text(set.response_points[r]) + "/" + dof_text(set.force_point);
      rec.id_lines = {(frf ? "H1 " + points + " " + std::string(name_of(settings.form))
                           : "coherence " + points),
                      run, date, sigma, "response " + set.response_labels[r]};
      rec.function_type = frf ? uff_function::frf : uff_function::coherence;
      rec.function_id = static_cast<long>(records.size() + 1);
      rec.response = set.response_points[r];
      if (frf) {
        rec.ordinate_type = uff_ordinate::complex_double;
        rec.ordinate = numerator_axis(settings.form);
        rec.denominator = force_axis();
        rec.re.reserve(e.h1.size());
        rec.im.reserve(e.h1.size());
        for (const Complex& h : e.h1) {
          rec.re.push_back(h.real());
          rec.im.push_back(h.imag());
        }
      } else {
        rec.ordinate_type = uff_ordinate::real_double;
        rec.ordinate = coherence_axis();
        rec.re = e.coherence;
      }
      records.push_back(std::move(rec));
    }
  }
  folder.write("frf.uff", uff58_text(records, UffEncoding::ascii));
}

}  // namespace vibfrf::lab
