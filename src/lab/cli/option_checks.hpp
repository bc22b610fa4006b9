// The value checks that several subcommands' options share, so that a wrong command line fails
// before any work with the same words wherever the option appears.
#pragma once

#include <CLI/CLI.hpp>

#include <cmath>
#include <string>

#include "lab/io/dof.hpp"

namespace vibfrf::lab::option_checks {

// 0 < value <= 1: window fractions, levels.
inline const CLI::Validator fraction(
    [](std::string& text) -> std::string {
      double value = 0;
      if (!CLI::detail::lexical_cast(text, value) || !(value > 0.0 && value <= 1.0))
        return "must be a number above 0 and at most 1, not " + text;
      return {};
    },
    "(0,1]", "fraction");

// A sensitivity: finite and not 0.
inline const CLI::Validator scale_factor(
    [](std::string& text) -> std::string {
      double value = 0;
      if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value) || value == 0.0)
        return "must be a finite number other than 0, not " + text;
      return {};
    },
    "NONZERO", "scale");

// A measurement point, NODE:DIR.
inline const CLI::Validator point(
    [](std::string& text) -> std::string {
      return parse_dof(text) ? std::string()
                             : "must be NODE:DIR, a node number and a direction (X, Y, Z, RX, RY, "
                               "RZ with an optional sign, or S), such as 2:+Z, not " +
                                   text;
    },
    "", "point");

}  // namespace vibfrf::lab::option_checks
