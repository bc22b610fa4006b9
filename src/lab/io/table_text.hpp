// The text of a result table: '#' header lines, then rows of numbers in the shortest text that
// reads back to the same double, separated by one blank (or a tab, for tables of words).
#pragma once

#include <string>
#include <string_view>

#include "lab/io/number_text.hpp"

namespace vibfrf::lab {

class TableText {
 public:
  explicit TableText(char separator = ' ') : separator_(separator) {}

  // "# line"
  void comment(std::string_view line) {
    text_ += "# ";
    text_ += line;
    text_ += '\n';
  }
  // A field of the current row: a number, or (in tables of words) a word.
  void field(double value) {
    separate();
    append_number(text_, value);
  }
  void field(std::string_view word) {
    separate();
    text_ += word;
  }
  void end_row() {
    text_ += '\n';
    row_started_ = false;
  }
  // Text as it stands, such as header lines.
  void raw(std::string_view text) { text_ += text; }
  void reserve(std::size_t bytes) { text_.reserve(bytes); }
  const std::string& text() const { return text_; }
  std::string take() { return std::move(text_); }

 private:
  void separate() {
    if (row_started_) text_ += separator_;
    row_started_ = true;
  }
  std::string text_;
  char separator_;
  bool row_started_ = false;
};

}  // namespace vibfrf::lab
