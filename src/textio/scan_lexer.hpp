// The lexer of a floating-point item, the one place that says which characters a %lf or %f
// conversion takes: character by character, as scanf does with its one character of look-ahead.
// A decimal number's digits are gathered on the way. It runs over one of two cursors: straight
// over bytes in memory (the usual case), or byte by byte through a stream, collecting the text,
// when the item may run past the end of the stream's buffer. Internal to the scanner.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "textio/number_basics.hpp"
#include "textio/scan.hpp"
#include "textio/stream.hpp"

namespace vibfrf::textio::detail {

// A decimal number as its digits give it: mantissa * 10^exponent, and the sign. Only the first 19
// significant digits are kept; when a non-zero digit had to be dropped the value is not exact,
// and the caller converts the text instead.
struct DecimalText {
  std::uint64_t mantissa = 0;
  int exponent = 0;
  bool negative = false;
  bool exact = true;
};

enum class Lexed {
  decimal,       // a decimal number, whose digits the DecimalText holds
  other_number,  // hexadecimal, "inf", "infinity" or "nan": the text itself is converted
  no_number,     // what was taken is no number: the conversion fails
};

struct BufferCursor {
  const char* p;
  const char* end;
  bool hit_end = false;  // the item may go on beyond `end`
  int peek() {
    if (p == end) {
      hit_end = true;
      return Stream::end_of_input;
    }
    return static_cast<unsigned char>(*p);
  }
  void take() { ++p; }
};

struct StreamCursor {
  Stream& in;
  std::string& text;  // what was taken
  int peek() { return in.peek(); }
  void take() {
    text.push_back(static_cast<char>(in.peek()));
    in.skip();
  }
};

// Takes the letters of `word` while they match, case-insensitively. A mismatching character is
// taken too before the failure is told: scanf has read it and does not put it back.
template <class Cursor>
bool take_word(Cursor& c, const char* word) {
  for (; *word != 0; ++word) {
    const int ch = c.peek();
    if (ch == Stream::end_of_input) return false;
    c.take();
    if (lower(ch) != *word) return false;
  }
  return true;
}

// One digit of the mantissa: kept while fewer than 19 significant ones are, else dropped, and
// counted in the exponent either way.
inline void add_digit(DecimalText& d, int& kept, unsigned digit, bool after_point) {
  constexpr int max_kept = 19;  // 10^19 - 1 < 2^64
  if (kept < max_kept) {
    if (kept > 0 || digit != 0) {
      d.mantissa = d.mantissa * 10 + digit;
      ++kept;
    }
    if (after_point) --d.exponent;
  } else {
    if (!after_point) ++d.exponent;
    if (digit != 0) d.exact = false;
  }
}

// What follows "0x": hexadecimal digits with at most one point, then a 'p' (after a digit), the
// exponent's sign and its decimal digits. Something must follow the "0x" for a number.
template <class Cursor>
Lexed lex_hexadecimal(Cursor& c) {
  bool got_digit = false, got_point = false, got_p = false, after_p = false, took_any = false;
  for (;;) {
    const int ch = c.peek();
    const bool was_p = after_p;
    after_p = false;
    if (got_p ? is_digit(ch) : is_hex_digit(ch)) {
      got_digit = true;
    } else if (was_p && (ch == '+' || ch == '-')) {
      // the exponent's sign
    } else if (got_digit && !got_p && lower(ch) == 'p') {
      got_p = got_point = after_p = true;
    } else if (!got_point && ch == '.') {
      got_point = true;
    } else {
      break;  // not part of the number: stays unread
    }
    c.take();
    took_any = true;
  }
  return took_any ? Lexed::other_number : Lexed::no_number;
}

// The characters of a floating-point item: an optional sign, then "nan", "inf" or "infinity" in
// any case, a hexadecimal number after "0x", or decimal digits with at most one point, and an
// exponent ('e', an optional sign and digits) after a digit.
template <class Cursor>
Lexed lex_floating(Cursor& c, DecimalText& d) {
  int ch = c.peek();
  if (ch == '+' || ch == '-') {
    d.negative = ch == '-';
    c.take();
    ch = c.peek();
  }
  if (lower(ch) == 'n') {
    c.take();
    return take_word(c, "an") ? Lexed::other_number : Lexed::no_number;
  }
  if (lower(ch) == 'i') {
    c.take();
    if (!take_word(c, "nf")) return Lexed::no_number;
    if (lower(c.peek()) != 'i') return Lexed::other_number;  // "inf" not followed by "inity"
    c.take();
    return take_word(c, "nity") ? Lexed::other_number : Lexed::no_number;
  }
  bool got_digit = false, got_point = false;
  int kept = 0;
  if (ch == '0') {
    c.take();
    if (lower(c.peek()) == 'x') {
      c.take();
      return lex_hexadecimal(c);
    }
    got_digit = true;
  }
  for (;; c.take()) {
    ch = c.peek();
    if (is_digit(ch)) {
      add_digit(d, kept, static_cast<unsigned>(ch - '0'), got_point);
      got_digit = true;
    } else if (ch == '.' && !got_point) {
      got_point = true;
    } else {
      break;
    }
  }
  if (!got_digit) return Lexed::no_number;
  if (lower(ch) == 'e') {
    c.take();
    ch = c.peek();
    const bool negative_exponent = ch == '-';
    if (ch == '+' || ch == '-') {
      c.take();
      ch = c.peek();
    }
    constexpr int max_exponent = 100000;  // beyond any double: the text is converted then
    int written = 0;
    for (; is_digit(ch); ch = c.peek()) {
      written = std::min(written * 10 + (ch - '0'), max_exponent);
      c.take();
    }
    d.exponent += negative_exponent ? -written : written;
  }
  return Lexed::decimal;
}

// Any floating-point item, anywhere: the white space, refilling the buffer as it goes, then the
// number through the lexer and its value from its digits or its text (scan.cpp). Kept out of
// line, so that the usual case does not pay for its registers.
ScanStatus read_floating_anywhere(Stream& in, double& out);
ScanStatus read_floating_anywhere(Stream& in, float& out);

}  // namespace vibfrf::textio::detail
