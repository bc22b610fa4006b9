#include "lab/estimate/forms.hpp"

#include <cassert>
#include <limits>
#include <numbers>

namespace vibfrf::lab {

int jomega_power(Form form) {
  switch (form) {
    case Form::accelerance: return 2;
    case Form::mobility: return 1;
    case Form::receptance: return 0;
  }
  return 0;
}

int jomega_power(ResponseType type) {
  switch (type) {
    case ResponseType::acceleration: return 2;
    case ResponseType::velocity: return 1;
    case ResponseType::displacement: return 0;
  }
  return 0;
}

std::string_view name_of(Form form) {
  switch (form) {
    case Form::accelerance: return "accelerance";
    case Form::mobility: return "mobility";
    case Form::receptance: return "receptance";
  }
  return "";
}

std::string_view name_of(ResponseType type) {
  switch (type) {
    case ResponseType::acceleration: return "acceleration";
    case ResponseType::velocity: return "velocity";
    case ResponseType::displacement: return "displacement";
  }
  return "";
}

std::string_view unit_of(ResponseType type) {
  switch (type) {
    case ResponseType::acceleration: return "m/s^2";
    case ResponseType::velocity: return "m/s";
    case ResponseType::displacement: return "m";
  }
  return "";
}

std::string_view unit_of(Form form) {
  switch (form) {
    case Form::accelerance: return "(m/s^2)/N";
    case Form::mobility: return "(m/s)/N";
    case Form::receptance: return "m/N";
  }
  return "";
}

void multiply_by_jomega_power(std::span<Complex> lines, double df, int power) {
  assert(power >= -2 && power <= 2);
  if (power == 0) return;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const double w = 2.0 * std::numbers::pi * static_cast<double>(k) * df;
    const double re = lines[k].real();
    const double im = lines[k].imag();
    if (power < 0 && w == 0.0) {
      lines[k] = Complex(nan, nan);
      continue;
    }
    switch (power) {
      case 1: lines[k] = Complex(-w * im, w * re); break;  // jω·(re + j·im)
      case 2: lines[k] = Complex(-w * w * re, -w * w * im); break;
      case -1: lines[k] = Complex(im / w, -re / w); break;  // (re + j·im)/(jω)
      case -2: lines[k] = Complex(-re / (w * w), -im / (w * w)); break;
      default: break;
    }
  }
}

}  // namespace vibfrf::lab
