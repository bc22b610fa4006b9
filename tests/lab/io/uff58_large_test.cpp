// A file large enough that the reader reads the ASCII values of several records at once: what it
// reads, warns and refuses is what reading the records one after the other gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "lab/failure.hpp"
#include "lab/io/uff58_read.hpp"
#include "lab/io/uff58_write.hpp"

namespace vibfrf::lab {
namespace {

constexpr std::size_t records = 8;
constexpr std::size_t points = 110000;  // 8 records of 2.2 MB: 18 MB of ASCII values

std::vector<std::string> record_texts() {
  std::vector<std::string> texts;
  for (std::size_t k = 0; k < records; ++k) {
    Uff58Record r;
    r.function_type = uff_function::time_response;
    r.response = {static_cast<long>(k + 1), 3};
    r.abscissa_increment = 1e-4;
    for (std::size_t i = 0; i < points; ++i)
      r.re.push_back(std::sin(0.001 * static_cast<double>(i * (k + 1))) + static_cast<double>(k));
    texts.push_back(uff58_text({&r, 1}, UffEncoding::ascii));
  }
  return texts;
}

std::string joined(const std::vector<std::string>& texts) {
  std::string text;
  for (const std::string& t : texts) text += t;
  return text;
}

std::size_t line_of(const std::string& text, std::size_t offset) {
  return static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n')) + 1;
}

std::string refusal(const std::string& text) {
  try {
    parse_uff58(text, "big.uff");
  } catch (const Failure& f) {
    return f.what();
  }
  return "(read without a failure)";
}

TEST(Uff58Large, ManyRecordsReadAsOneAfterTheOther) {
  std::vector<std::string> texts = record_texts();
  // Record 3 declares 4 points more than it holds.
  const std::string count = std::to_string(points);
  texts[2].replace(texts[2].find(count), count.size(), std::to_string(points + 4));
  const Uff58File f = parse_uff58(joined(texts), "big.uff");
  ASSERT_EQ(f.records.size(), records);
  for (std::size_t k = 0; k < records; ++k) {
    SCOPED_TRACE(k);
    const Uff58File alone = parse_uff58(texts[k], "one.uff");
    EXPECT_EQ(f.records[k].re, alone.records[0].re);
    EXPECT_EQ(f.records[k].response, (Dof{static_cast<long>(k + 1), 3}));
  }
  ASSERT_EQ(f.warnings.size(), 1u);
  const std::size_t close = joined({texts[0], texts[1]}).size() + texts[2].size() - 7;
  EXPECT_EQ(f.warnings[0], "big.uff, record 3, line " +
                               std::to_string(line_of(joined(texts), close)) +
                               ": closes after 110000 of the 110004 points it declares; read as "
                               "far as it goes");

  // Letters in record 6 and an unreadable header in record 8: the first at fault is told.
  const std::size_t at = texts[5].size() / 2;
  const std::size_t field = texts[5].find('E', at) - 15;
  texts[5][field] = 'x';
  texts[7].replace(texts[7].find("    1         0"), 15, "  one         0");
  const std::string text = joined(texts);
  const std::size_t offset =
      joined({texts[0], texts[1], texts[2], texts[3], texts[4]}).size() + field;
  const std::string message = refusal(text);
  EXPECT_EQ(message.substr(0, message.find(':', 9)),
            "big.uff, record 6, line " + std::to_string(line_of(text, offset)));
  EXPECT_NE(message.find("is not a number"), std::string::npos) << message;
}

}  // namespace
}  // namespace vibfrf::lab
