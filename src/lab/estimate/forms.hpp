// The forms of a frequency response function and the kinds of response measured. Each is a power
// of jω over displacement: receptance (and displacement) 0, mobility (velocity) 1, accelerance
// (acceleration) 2, so a response of one kind becomes a form by (jω)^(form − kind), keeping the
// physical sign (mobility = accelerance/(jω), receptance = accelerance/(jω)²).
#pragma once

#include <complex>
#include <span>
#include <string_view>

namespace vibfrf::lab {

using Complex = std::complex<double>;

enum class Form { accelerance, mobility, receptance };
enum class ResponseType { acceleration, velocity, displacement };

int jomega_power(Form form);
int jomega_power(ResponseType type);

std::string_view name_of(Form form);
std::string_view name_of(ResponseType type);
// "m/s^2", "m/s", "m": the SI unit of a response of the kind.
std::string_view unit_of(ResponseType type);
// "(m/s^2)/N" and so on: the unit of a form.
std::string_view unit_of(Form form);

// Multiplies line k, at ω_k = 2π·k·df, by (jω_k)^power (power −2 to 2). Where a negative power
// divides by ω = 0, the line becomes nan.
void multiply_by_jomega_power(std::span<Complex> lines, double df, int power);

}  // namespace vibfrf::lab
