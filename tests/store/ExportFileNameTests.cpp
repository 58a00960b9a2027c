/*
 * Checks how a loop name becomes a file name. Runs of other characters shrink to one hyphen
 * between words and vanish at the ends, a fixed name steps in when nothing is left, and the length
 * is limited both in characters and in bytes.
 */
#include "store/ExportFileName.h"

#include <gtest/gtest.h>

namespace zemtrio {

TEST(ExportFileName, LettersAndDigitsJoinedByHyphens) {
  struct Case {
    const char* loopName;
    const char* fileName;
  };
  // Slashes and dots separate words too, so "a/../../b" cannot lead into another folder. Bytes
  // that are not valid UTF-8 are treated alike, including a two-byte letter cut off after its
  // first byte, as in "x\xc3".
  const Case cases[] = {
      {"My loop #2!", "My-loop-2.mid"},
      {"Groove", "Groove.mid"},
      {"  spaced   out  ", "spaced-out.mid"},
      {"a/../../b", "a-b.mid"},
      {"!!!", "Zemtrio-Loop.mid"},
      {"", "Zemtrio-Loop.mid"},
      {"...", "Zemtrio-Loop.mid"},
      {"Café Noir", "Café-Noir.mid"},
      {"日本 loop", "日本-loop.mid"},
      {"Blues — take 3", "Blues-take-3.mid"},
      {"bad\xff\xfe"
       "bytes",
       "bad-bytes.mid"},
      {"x\xc3", "x.mid"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExportFileName::forLoopName(c.loopName), c.fileName) << c.loopName;
}

TEST(ExportFileName, LongNamesAreCutToAHundredCharactersNeverInsideOne) {
  EXPECT_EQ(ExportFileName::forLoopName(std::string(300, 'a')), std::string(100, 'a') + ".mid");
  std::string accented;
  for (int i = 0; i < 150; ++i) accented += "é";
  // Each é takes two bytes, so the hundred characters make 200, and ".mid" adds four.
  EXPECT_EQ(ExportFileName::forLoopName(accented).size(), 100u * 2 + 4);
  // Three-byte letters stop at 200 bytes, so that the file and its temporary twin fit a file name.
  std::string wide;
  for (int i = 0; i < 150; ++i) wide += "漢";
  EXPECT_EQ(ExportFileName::forLoopName(wide), [] {
    std::string expected;
    // 66 letters of three bytes make 198; one more would come to 201 and pass the limit.
    for (int i = 0; i < 66; ++i) expected += "漢";
    return expected + ".mid";
  }());
}

} // namespace zemtrio
