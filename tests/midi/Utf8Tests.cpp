/*
 * Checks decoding of the first code point of a text and validation of a whole text against the
 * same table, so the two must agree on what is well formed.
 */
#include "midi/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace zemtrio {

TEST(Utf8, WellFormedSequencesOnly) {
  // A malformed start has length 1 however many bytes follow, so a reader can step over one byte
  // and try again.
  const struct {
    std::string text;
    char32_t value;
    std::size_t length;
    bool valid;
  } cases[] = {
      {"A", U'A', 1, true},
      {"\xC3\xA9", U'\u00E9', 2, true},
      {"\xE2\x82\xAC", U'\u20AC', 3, true},
      {"\xF0\x9F\x8E\xB9", U'\U0001F3B9', 4, true},
      {"\xC0\xAF", 0, 1, false},         // overlong
      {"\xE0\x80\xAF", 0, 1, false},     // overlong
      {"\xED\xA0\x80", 0, 1, false},     // a surrogate
      {"\xF4\x90\x80\x80", 0, 1, false}, // beyond U+10FFFF
      {"\xC3", 0, 1, false},             // cut short
      {"\x80", 0, 1, false},             // a continuation byte alone
      {"\xFF", 0, 1, false},
  };
  for (const auto& c : cases) {
    const Utf8::CodePoint point = Utf8::decode(c.text);
    EXPECT_EQ(point.valid, c.valid) << c.text;
    EXPECT_EQ(point.length, c.length) << c.text;
    // The value is compared only for valid input; for the rest the table's 0 is just a filler.
    if (c.valid) {
      EXPECT_EQ(point.value, c.value) << c.text;
    }
    EXPECT_EQ(Utf8::isValid(c.text), c.valid) << c.text;
  }
  EXPECT_TRUE(Utf8::isValid(""));
  EXPECT_FALSE(Utf8::isValid("Caf\xE9 au lait"));
}

} // namespace zemtrio
