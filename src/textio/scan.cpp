#include "textio/scan.hpp"

#include <bit>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <string>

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

template <class T>
ScanStatus read_floating_anywhere_of(Stream& in, T& out) {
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

}  // namespace

namespace detail {

ScanStatus read_floating_anywhere(Stream& in, double& out) {
  return read_floating_anywhere_of(in, out);
}
ScanStatus read_floating_anywhere(Stream& in, float& out) {
  return read_floating_anywhere_of(in, out);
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

ScanStatus read_int(Stream& in, int& out) {
  skip_blanks(in);
  if (in.peek() == end_mark) return ScanStatus::ended;
  std::string_view text;
  if (!lex_item(
          in, [](auto& c) { return lex_integer(c); }, text))
    return ScanStatus::mismatch;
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
