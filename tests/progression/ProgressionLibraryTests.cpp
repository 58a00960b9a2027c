/*
 * Pins the built-in table of chord progressions: its order, its texts down to the UTF-8 bytes, and
 * the scale degree of each bar. Entries are read through one shared list, and lookup by id returns
 * a pointer that is null for an unknown id.
 */
#include "progression/ProgressionLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zemtrio {

// Degrees count from 0, so I–V–vi–IV is 0, 4, 5, 3. The order is checked along with the content,
// so moving an entry fails as well as changing one.
TEST(ProgressionLibrary, HasTheTwelveTemplatesInDisplayOrder) {
  struct Row {
    const char* id;
    const char* name;
    const char* roman;
    KeyMode mode;
    std::vector<int> degrees;
  };
  const Row rows[] = {
      {"axis", "Axis (pop)", "I–V–vi–IV", KeyMode::major, {0, 4, 5, 3}},
      {"sad", "Sensitive female", "vi–IV–I–V", KeyMode::major, {5, 3, 0, 4}},
      {"doowop", "50s doo-wop", "I–vi–IV–V", KeyMode::major, {0, 5, 3, 4}},
      {"popfour", "Pop", "I–IV–vi–V", KeyMode::major, {0, 3, 5, 4}},
      {"iiv", "ii–V–I (jazz)", "ii–V–I", KeyMode::major, {1, 4, 0}},
      {"iivv", "I–IV–V", "I–IV–V", KeyMode::major, {0, 3, 4}},
      {"canon", "Pachelbel's Canon", "I–V–vi–iii–IV–I–IV–V", KeyMode::major, {0, 4, 5, 2, 3, 0, 3, 4}},
      {"blues", "12-bar blues", "I7×4–IV–IV–I–I–V–IV–I–V", KeyMode::major, {0, 0, 0, 0, 3, 3, 0, 0, 4, 3, 0, 4}},
      {"andalusian", "Andalusian", "i–VII–VI–V", KeyMode::minor, {0, 6, 5, 4}},
      {"minpop", "Minor pop", "i–VI–III–VII", KeyMode::minor, {0, 5, 2, 6}},
      {"minrise", "Minor climb", "i–VI–VII", KeyMode::minor, {0, 5, 6}},
      {"miniv", "ii°–V–i", "ii°–V–i", KeyMode::minor, {1, 4, 0}},
  };
  const auto& entries = ProgressionLibrary::entries();
  // This has to stop the test on failure, because the loop below uses the same index for the rows.
  ASSERT_EQ(entries.size(), 12u);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(rows[i].id);
    EXPECT_EQ(entries[i],
              (ProgressionTemplate{rows[i].id, rows[i].name, rows[i].roman, rows[i].mode, rows[i].degrees}));
  }
}

TEST(ProgressionLibrary, CountsAndTexts) {
  const auto& entries = ProgressionLibrary::entries();
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e.mode == KeyMode::major; }), 8);
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e.mode == KeyMode::minor; }), 4);
  EXPECT_EQ(ProgressionLibrary::find("blues")->degrees.size(), 12u);
  EXPECT_EQ(ProgressionLibrary::find("canon")->degrees.size(), 8u);
  // The en dash is U+2013 (E2 80 93 in UTF-8) and the blues text holds U+00D7 (C3 97).
  EXPECT_EQ(ProgressionLibrary::find("axis")->roman, "I\xE2\x80\x93V\xE2\x80\x93vi\xE2\x80\x93IV");
  // The literal is split because a hex escape takes in all hex digits that follow. Written
  // together, \x97 and 4 would be read as one escape.
  EXPECT_NE(ProgressionLibrary::find("blues")->roman.find("I7\xC3\x97"
                                                          "4"),
            std::string::npos);
  EXPECT_EQ(ProgressionLibrary::find("miniv")->roman, "ii\xC2\xB0\xE2\x80\x93V\xE2\x80\x93i");
  EXPECT_EQ(ProgressionLibrary::find("iivv")->name, ProgressionLibrary::find("iivv")->roman);
  EXPECT_EQ(ProgressionLibrary::find("miniv")->name, ProgressionLibrary::find("miniv")->roman);
  EXPECT_EQ(ProgressionLibrary::find("nope"), nullptr);
  // Compares addresses, not contents: repeated calls have to return the same list, so references
  // to its entries stay usable.
  EXPECT_EQ(&ProgressionLibrary::entries(), &entries) << "built once";
  for (const auto& entry : entries)
    for (int degree : entry.degrees) EXPECT_TRUE(degree >= 0 && degree <= 6) << entry.id;
}

} // namespace zemtrio
