// The conversions of %lf and %f, and the formats made only of them: the usual case, a number of
// the common shape with room ahead in the buffer, read in one pass (scan_fast.hpp); everything
// else through the lexer (scan.cpp).
#include <cstddef>
#include <type_traits>

#include "textio/reference_route.hpp"
#include "textio/scan.hpp"
#include "textio/scan_fast.hpp"
#include "textio/scan_lexer.hpp"

namespace vibfrf::textio {
namespace {

// At p with room ahead: the white space and a number of the common shape, stored in *target
// (nothing is stored for a Discarded one). False, having stored nothing, for anything else.
template <class T>
[[gnu::always_inline]] inline bool read_common(const char*& p, T* target) {
  const char* const start = detail::skip_space_in_room(p);
  if (start == nullptr) return false;
  T value;
  const char* const end = detail::scan_common(start, value);
  if (end == nullptr) return false;
  if constexpr (!std::is_same_v<T, Discarded>) *target = value;
  p = end;
  return true;
}

// A floating-point item that is read but not converted: the same characters taken and the same
// status as a converted one gives.
[[gnu::noinline]] ScanStatus skip_floating_anywhere(Stream& in) {
  double ignored;
  return detail::read_floating_anywhere(in, ignored);
}

// One item of a format made only of %lf and %f: the usual case, white space and a number of the
// common shape with plain_room bytes of the buffer ahead, read in one pass without checks of the
// buffer's end; anything else through the lexer.
template <class T>
[[gnu::always_inline]] inline ScanStatus read_target(Stream& in, T* target) {
  const char* p = in.read_pos();
  if (in.read_end() - p >= detail::plain_room && read_common(p, target)) [[likely]] {
    in.set_read_pos(p);
    return ScanStatus::assigned;
  }
  if constexpr (std::is_same_v<T, Discarded>) {
    return skip_floating_anywhere(in);
  } else {
    return detail::read_floating_anywhere(in, *target);
  }
}

// The items of a format made only of %lf and %f from the one numbered `from` on, those before it
// read already; `index` counts the items passed.
template <class T, class... Rest>
int scan_floating_items(Stream& in, bool space_after, int from, int index, T* first,
                        Rest*... rest) {
  if (index >= from) {
    const ScanStatus status = read_target(in, first);
    if (status != ScanStatus::assigned)
      return status == ScanStatus::ended && index == 0 ? scan_eof : index;
  }
  if constexpr (sizeof...(Rest) > 0) {
    return scan_floating_items(in, space_after, from, index + 1, rest...);
  } else {
    if (space_after) {
      const char* const p = in.read_pos();
      const char* const after =
          in.read_end() - p >= detail::plain_room ? detail::skip_space_in_room(p) : nullptr;
      if (after != nullptr) {
        in.set_read_pos(after);
      } else {
        skip_space(in);
      }
    }
    return index + 1;
  }
}

// The usual case first: with room in the buffer for every item, all of them are read in one pass
// with the position in a register; where one is not of the common shape, it and those after it
// are read one by one.
template <class... T>
int scan_floating_in_room(Stream& in, bool space_after, T*... targets) {
  int read = 0;
  const char* p = in.read_pos();
  if (in.read_end() - p >= detail::plain_room * static_cast<std::ptrdiff_t>(sizeof...(T)))
      [[likely]] {
    static_cast<void>(((read_common(p, targets) && (++read, true)) && ...));
    in.set_read_pos(p);
  }
  return scan_floating_items(in, space_after, read, 0, targets...);
}

template <class... T>
int scan_floating_of(Stream& in, bool space_after, T*... targets) {
  if (detail::reference_route != nullptr) [[unlikely]]  // through it, item by item
    return detail::scan_items(in, space_after, targets...);
  return scan_floating_in_room(in, space_after, targets...);
}

}  // namespace

namespace detail {

int scan_floating(Stream& in, bool space_after, double* a) {
  return scan_floating_of(in, space_after, a);
}
int scan_floating(Stream& in, bool space_after, double* a, float* b) {
  return scan_floating_of(in, space_after, a, b);
}
int scan_floating(Stream& in, bool space_after, Discarded* a, float* b) {
  return scan_floating_of(in, space_after, a, b);
}
int scan_floating(Stream& in, bool space_after, double* a, Discarded* b) {
  return scan_floating_of(in, space_after, a, b);
}
int scan_floating(Stream& in, bool space_after, double* a, double* b, double* c) {
  return scan_floating_of(in, space_after, a, b, c);
}

}  // namespace detail

ScanStatus read_double(Stream& in, double& out) {
  if (detail::reference_route != nullptr) [[unlikely]]
    return detail::reference_route->read_double(in, out);
  return read_target(in, &out);
}
ScanStatus read_float(Stream& in, float& out) {
  if (detail::reference_route != nullptr) [[unlikely]]
    return detail::reference_route->read_float(in, out);
  return read_target(in, &out);
}

ScanStatus skip_floating(Stream& in) { return read_target(in, discard); }

}  // namespace vibfrf::textio
