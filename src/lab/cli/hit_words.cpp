#include "lab/cli/hit_words.hpp"

namespace vibfrf::lab {

std::string reasons_left_out(const HitReport& report, const HitSet& set) {
  std::string words;
  const auto add = [&words](const std::string& reason) {
    words += (words.empty() ? "" : "; ") + reason;
  };
  if (report.double_hit) add("double hit");
  if (report.force_overload) add("overload of the force (three or more samples at its peak)");
  for (std::size_t r = 0; r < report.response_overload.size(); ++r) {
    if (!report.response_overload[r]) continue;
    const std::string& label = set.response_labels[r];
    add(report.response_constant[r]
            ? "response " + label + " never changes (a dead or disconnected sensor?)"
            : "overload of response " + label + " (three or more samples at its peak)");
  }
  return words;
}

}  // namespace vibfrf::lab
