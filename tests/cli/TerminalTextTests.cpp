#include "TerminalText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zemtrio {

TEST(TerminalText, ControlCharactersAndBrokenBytesAreShownAsEscapes) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"Groove #1", "Groove #1"},
      {"Café – 3/4 ♪", "Café – 3/4 ♪"},
      {"\x1b]2;title\x07\x1b[2J", "\\e]2;title\\x07\\e[2J"},
      {"two\nlines\r\tand\x7f", "two\\nlines\\r\\tand\\x7f"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"c1 \xc2\x9b"
       "31m",
       "c1 \\u009b31m"},
      {"raw \x9b\xff", "raw \\x9b\\xff"},
      {"back\\slash", "back\\\\slash"},
  };
  for (const Case& c : cases) EXPECT_EQ(TerminalText::escaped(c.text), c.shown) << c.shown;
}

} // namespace zemtrio
