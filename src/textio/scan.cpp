#include "textio/scan.hpp"

#include <bit>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "textio/reference_route.hpp"
#include "textio/scan_fast.hpp"
#include "textio/scan_lexer.hpp"

namespace vibfrf::textio {
namespace {

using detail::BufferCursor;
using detail::DecimalText;
using detail::Lexed;
using detail::StreamCursor;

constexpr int end_mark = Stream::end_of_input;

// strtod and strtof, for the rare number whose value lies beyond the type's range (to infinity)
// or below its least subnormal (to zero): std::from_chars reports these without a value.
double strto(const std::string& s, double*) { return std::strtod(s.c_str(), nullptr); }
float strto(const std::string& s, float*) { return std::strtof(s.c_str(), nullptr); }

// The value of the longest prefix of `text` that strtod (strtof) converts; false when none does.
template <class T>
bool prefix_value(std::string_view text, T& out) {
  const char* p = text.data();
  const char* end = p + text.size();
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  T value{};
  std::from_chars_result r{};
  const bool hex = end - p >= 2 && p[0] == '0' && detail::lower(p[1]) == 'x';
  if (hex) {
    r = std::from_chars(p + 2, end, value, std::chars_format::hex);
    if (r.ec == std::errc::invalid_argument) {
      value = 0;  // only the "0" before the 'x' is a number
      r.ec = std::errc{};
    }
  } else {
    r = std::from_chars(p, end, value, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return false;
  }
  if (r.ec == std::errc::result_out_of_range) {
    value = strto(std::string(p, r.ptr), static_cast<T*>(nullptr));
  }
  out = negative ? -value : value;
  return true;
}

// The value of a lexed item: from its digits where they settle it, else from its text.
template <class T>
bool lexed_value(Lexed kind, const DecimalText& d, std::string_view text, T& out) {
  if (kind == Lexed::no_number) return false;
  if (kind == Lexed::decimal && d.exact && detail::decimal_value(d.mantissa, d.exponent, out)) {
    if (d.negative) out = -out;
    return true;
  }
  return prefix_value(text, out);
}

// Runs `lex` over the stream's buffer, or, when the item may run past the buffer's end before the
// input's end, again through the stream, collecting the item's text. The stream is left after the
// item, and `text` holds its characters.
template <class Lex>
auto lex_item(Stream& in, Lex lex, std::string_view& text) {
  BufferCursor fast{in.read_pos(), in.read_end()};
  const auto result = lex(fast);
  if (!fast.hit_end || in.ended()) {
    text = std::string_view(in.read_pos(), static_cast<std::size_t>(fast.p - in.read_pos()));
    in.set_read_pos(fast.p);
    return result;
  }
  std::string& collected = in.scratch();
  collected.clear();
  StreamCursor slow{in, collected};
  const auto slow_result = lex(slow);
  text = collected;
  return slow_result;
}

// The characters of a %d item: an optional sign and digits.
template <class Cursor>
bool lex_integer(Cursor& c) {
  int ch = c.peek();
  if (ch == '+' || ch == '-') {
    c.take();
    ch = c.peek();
  }
  bool got_digit = false;
  for (; detail::is_digit(ch); ch = c.peek()) {
    c.take();
    got_digit = true;
  }
  return got_digit;
}

// scanf stores the long that strtol gives (saturated at the range of long) into the int.
int int_value(std::string_view text) {
  std::size_t i = 0;
  const bool negative = text[0] == '-';
  if (text[0] == '-' || text[0] == '+') i = 1;
  unsigned long magnitude = 0;
  const unsigned long limit = negative ? static_cast<unsigned long>(LONG_MAX) + 1UL : LONG_MAX;
  for (; i < text.size(); ++i) {
    const unsigned long digit = static_cast<unsigned long>(text[i] - '0');
    if (magnitude > (limit - digit) / 10) {
      magnitude = limit;
      break;
    }
    magnitude = magnitude * 10 + digit;
  }
  const long value = negative ? static_cast<long>(0UL - magnitude) : static_cast<long>(magnitude);
  return static_cast<int>(value);  // keeps the low 32 bits, as the C library's store does
}

// skip_space, with the usual case (the blanks end within the buffer) where the caller can have it
// inlined. Blanks, the usual white space of the tables, are passed eight at a time.
inline void skip_blanks(Stream& in) {
  const char* p = in.read_pos();
  const char* const end = in.read_end();
  while (end - p >= 8) {
    const std::uint64_t not_blank = detail::load_word(p) ^ detail::blanks;
    if (not_blank == 0) {
      p += 8;
      continue;
    }
    p += std::countr_zero(not_blank) / 8;  // the first byte that is not a blank
    if (!detail::is_space(static_cast<unsigned char>(*p))) break;
    ++p;  // a line end or a tab: passed, and on
  }
  while (p != end && detail::is_space(static_cast<unsigned char>(*p))) ++p;
  in.set_read_pos(p);
  if (p == end) skip_space(in);  // refills, when more input can come
}

// Any floating-point item, anywhere: the white space, refilling the buffer as it goes, then the
// number through the lexer. Kept out of line, so that the usual case in read_floating does not
// pay for its registers.
template <class T>
[[gnu::noinline]] ScanStatus read_floating_anywhere(Stream& in, T& out) {
  skip_blanks(in);
  if (in.peek() == end_mark) return ScanStatus::ended;
  DecimalText d;
  std::string_view text;
  const Lexed kind = lex_item(
      in,
      [&d](auto& c) {
        d = {};
        return detail::lex_floating(c, d);
      },
      text);
  return lexed_value(kind, d, text, out) ? ScanStatus::assigned : ScanStatus::mismatch;
}

// The usual case: white space and a number of the common shape with plain_room bytes of the
// buffer ahead, read in one pass without checks of the buffer's end.
template <class T>
[[gnu::always_inline]] inline ScanStatus read_floating(Stream& in, T& out) {
  const char* p = in.read_pos();
  if (in.read_end() - p >= detail::plain_room) [[likely]] {
    p = detail::skip_space_in_room(p);
    T value;
    const char* const end = p != nullptr ? detail::scan_common(p, value) : nullptr;
    if (end != nullptr) [[likely]] {
      in.set_read_pos(end);
      out = value;
      return ScanStatus::assigned;
    }
  }
  return read_floating_anywhere(in, out);
}

// A floating-point item that is read but not converted: the same characters taken and the same
// status as read_floating gives.
[[gnu::noinline]] ScanStatus skip_floating_anywhere(Stream& in) {
  double ignored;
  return read_floating_anywhere(in, ignored);
}

[[gnu::always_inline]] inline ScanStatus skip_floating_item(Stream& in) {
  const char* p = in.read_pos();
  if (in.read_end() - p >= detail::plain_room) [[likely]] {
    p = detail::skip_space_in_room(p);
    const char* const end = p != nullptr ? detail::lex_common(p) : nullptr;
    if (end != nullptr) [[likely]] {
      in.set_read_pos(end);
      return ScanStatus::assigned;
    }
  }
  return skip_floating_anywhere(in);
}

// One item of a format made only of %lf and %f, anywhere.
[[gnu::always_inline]] inline ScanStatus read_target(Stream& in, double* target) {
  return read_floating(in, *target);
}
[[gnu::always_inline]] inline ScanStatus read_target(Stream& in, float* target) {
  return read_floating(in, *target);
}
[[gnu::always_inline]] inline ScanStatus read_target(Stream& in, Discarded*) {
  return skip_floating_item(in);
}

// The same in the usual case, at p with room ahead: the white space and a number of the common
// shape. False, having stored nothing, for anything else.
template <class T>
[[gnu::always_inline]] inline bool read_common(const char*& p, T* target) {
  const char* const start = detail::skip_space_in_room(p);
  if (start == nullptr) return false;
  T value;
  const char* const end = detail::scan_common(start, value);
  if (end == nullptr) return false;
  *target = value;
  p = end;
  return true;
}
[[gnu::always_inline]] inline bool read_common(const char*& p, Discarded*) {
  const char* const start = detail::skip_space_in_room(p);
  const char* const end = start != nullptr ? detail::lex_common(start) : nullptr;
  if (end == nullptr) return false;
  p = end;
  return true;
}

// The items of a format made only of %lf and %f from the one numbered `from` on, those before it
// read already; `index` counts the items passed.
template <class T, class... Rest>
int scan_floating_items(Stream& in, bool space_after, int from, int index, T* first, Rest*... rest) {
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
  if (in.read_end() - p >= detail::plain_room * static_cast<std::ptrdiff_t>(sizeof...(T))) [[likely]] {
    static_cast<void>(((read_common(p, targets) && (++read, true)) && ...));
    in.set_read_pos(p);
  }
  return scan_floating_items(in, space_after, read, 0, targets...);
}

// The same through the reference route, item by item.
template <class... T>
int scan_routed(Stream& in, bool space_after, T*... targets) {
  int assigned = 0;
  ScanStatus status = ScanStatus::assigned;
  const bool all_assigned =
      (((status = detail::read_item(in, targets)) == ScanStatus::assigned && (++assigned, true)) && ...);
  if (!all_assigned) return status == ScanStatus::ended && assigned == 0 ? scan_eof : assigned;
  if (space_after) skip_space(in);
  return assigned;
}

template <class... T>
int scan_floating_of(Stream& in, bool space_after, T*... targets) {
  if (detail::reference_route != nullptr) [[unlikely]]
    return scan_routed(in, space_after, targets...);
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

void skip_space(Stream& in) {
  for (;;) {
    const char* p = in.read_pos();
    const char* end = in.read_end();
    while (p != end && detail::is_space(static_cast<unsigned char>(*p))) ++p;
    in.set_read_pos(p);
    if (p != end) return;
    const int c = in.peek();  // refills the buffer when more input can come
    if (c == end_mark || !detail::is_space(c)) return;
  }
}

bool number_prefix_value(std::string_view text, double& out) { return prefix_value(text, out); }
bool number_prefix_value(std::string_view text, float& out) { return prefix_value(text, out); }

std::size_t scan_number(std::string_view text, double& out) {
  const char* const start = text.data();
  const char* const end = start + text.size();
  if (end - start >= detail::plain_room) {
    if (const char* after = detail::scan_common(start, out); after != nullptr)
      return static_cast<std::size_t>(after - start);
  }
  BufferCursor cursor{start, end};
  DecimalText d;
  const Lexed kind = detail::lex_floating(cursor, d);
  const std::size_t taken = static_cast<std::size_t>(cursor.p - start);
  return lexed_value(kind, d, std::string_view(start, taken), out) ? taken : 0;
}

ScanStatus read_double(Stream& in, double& out) {
  if (detail::reference_route != nullptr) [[unlikely]]
    return detail::reference_route->read_double(in, out);
  return read_floating(in, out);
}
ScanStatus read_float(Stream& in, float& out) {
  if (detail::reference_route != nullptr) [[unlikely]]
    return detail::reference_route->read_float(in, out);
  return read_floating(in, out);
}

ScanStatus skip_floating(Stream& in) { return skip_floating_item(in); }

ScanStatus read_int(Stream& in, int& out) {
  skip_blanks(in);
  if (in.peek() == end_mark) return ScanStatus::ended;
  std::string_view text;
  if (!lex_item(in, [](auto& c) { return lex_integer(c); }, text)) return ScanStatus::mismatch;
  out = int_value(text);
  return ScanStatus::assigned;
}

ScanStatus read_word(Stream& in, std::string& out) {
  skip_blanks(in);
  if (in.peek() == end_mark) return ScanStatus::ended;
  out.clear();
  for (;;) {  // the word's run within the buffer, then the next buffer's, while it goes on
    const char* const begin = in.read_pos();
    const char* const end = in.read_end();
    const char* p = begin;
    while (p != end && !detail::is_space(static_cast<unsigned char>(*p))) ++p;
    out.append(begin, p);
    in.set_read_pos(p);
    if (p != end || in.peek() == end_mark) return ScanStatus::assigned;
  }
}

namespace detail {

void scan_format_error(const char* why) { throw std::logic_error(why); }

}  // namespace detail
}  // namespace vibfrf::textio
