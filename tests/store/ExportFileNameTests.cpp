#include "store/ExportFileName.h"

#include <gtest/gtest.h>

namespace zemtrio {

TEST(ExportFileName, LettersAndDigitsJoinedByHyphens) {
  struct Case {
    const char* loopName;
    const char* fileName;
  };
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

TEST(ExportFileName, LongNamesAreCutAtACharacterToFitAFileName) {
  const std::string name = ExportFileName::forLoopName(std::string(300, 'a'));
  EXPECT_EQ(name, std::string(200, 'a') + ".mid");
  // Two-byte letters: the cut never splits one.
  std::string accented;
  for (int i = 0; i < 150; ++i) accented += "é";
  const std::string cut = ExportFileName::forLoopName(accented);
  EXPECT_EQ(cut.size(), 200u + 4);
  EXPECT_EQ(cut.substr(0, 2), "é");
}

} // namespace zemtrio
