// A measurement point as universal files name it: a node and a direction code, written
// "NODE:DIR" ("2:+Z"). Direction codes: 1, 2, 3 translation along X, Y, Z; 4, 5, 6 rotation about
// them; negative codes the opposite sense; 0 a scalar point.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vibfrf::lab {

struct Dof {
  long node = 0;
  int direction = 0;
  friend bool operator==(const Dof&, const Dof&) = default;
};

// "+X", "-RZ", "S" (scalar); the number itself for a code outside −6 … 6.
std::string direction_text(int direction);

// "2:+Z"
std::string dof_text(Dof dof);

// "2:+Z", "2:z", "15:-RY", "3:S" or "2:3" (the code itself) into a point; the sign defaults to
// +, letters in either case. Nothing when the text is not that.
std::optional<Dof> parse_dof(std::string_view text);

}  // namespace vibfrf::lab
