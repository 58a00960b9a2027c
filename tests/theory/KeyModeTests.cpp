/*
 * Fixes the exact text forms, labels and order of the two key modes, and the default key state.
 */
#include "theory/KeyMode.h"
#include "theory/KeyState.h"

#include "theory/TheoryPrinters.h"

#include <gtest/gtest.h>

namespace zemtrio {

TEST(KeyMode, TextValues) {
  EXPECT_EQ(toString(KeyMode::major), "major");
  EXPECT_EQ(toString(KeyMode::minor), "minor");
  EXPECT_EQ(keyModeFromString("major"), KeyMode::major);
  EXPECT_EQ(keyModeFromString("minor"), KeyMode::minor);
  // Parsing is exact: case, shortened forms and trailing spaces all give no value.
  for (const char* text : {"Major", "", "min", "minor "}) EXPECT_EQ(keyModeFromString(text), std::nullopt) << text;
}

TEST(KeyMode, MajorThenMinorWithTheirLabels) {
  EXPECT_EQ(allKeyModes, (std::array<KeyMode, 2>{KeyMode::major, KeyMode::minor}));
  EXPECT_EQ(label(KeyMode::major), "Major");
  EXPECT_EQ(label(KeyMode::minor), "Minor");
}

TEST(KeyState, StartsAtCMajorUnlocked) {
  const KeyState key;
  EXPECT_EQ(key.tonic, "C");
  EXPECT_EQ(key.mode, KeyMode::major);
  EXPECT_FALSE(key.locked);
  // The lock flag takes part in equality, so locking a key makes it a different value.
  EXPECT_NE(key, (KeyState{"C", KeyMode::major, true}));
}

} // namespace zemtrio
