#include "lab/io/dof.hpp"

#include <array>
#include <cctype>
#include <charconv>

namespace vibfrf::lab {
namespace {

// The axis names of direction codes 1 to 6.
constexpr std::array<std::string_view, 6> axis_names = {"X", "Y", "Z", "RX", "RY", "RZ"};

}  // namespace

std::string direction_text(int direction) {
  if (direction == 0) return "S";
  const int code = direction < 0 ? -direction : direction;
  if (code > 6) return std::to_string(direction);
  std::string text(1, direction < 0 ? '-' : '+');
  text += axis_names[static_cast<std::size_t>(code - 1)];
  return text;
}

std::string dof_text(Dof dof) {
  std::string text = std::to_string(dof.node);
  text += ':';
  text += direction_text(dof.direction);
  return text;
}

std::optional<Dof> parse_dof(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  Dof dof;
  const std::string_view node = text.substr(0, colon);
  const auto [end, error] = std::from_chars(node.data(), node.data() + node.size(), dof.node);
  if (error != std::errc() || end != node.data() + node.size() || dof.node < 0) return std::nullopt;

  std::string direction;
  for (const char c : text.substr(colon + 1))
    direction += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (direction == "S" || direction == "0") return dof;
  int sign = 1;
  if (!direction.empty() && (direction.front() == '+' || direction.front() == '-')) {
    sign = direction.front() == '-' ? -1 : 1;
    direction.erase(0, 1);
  }
  for (std::size_t k = 0; k < axis_names.size(); ++k) {
    const std::string_view digit = std::string_view("123456").substr(k, 1);
    if (direction == axis_names[k] || direction == digit) {
      dof.direction = sign * static_cast<int>(k + 1);
      return dof;
    }
  }
  return std::nullopt;
}

}  // namespace vibfrf::lab
