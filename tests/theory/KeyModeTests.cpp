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
  for (const char* text : {"Major", "", "min", "minor "}) EXPECT_EQ(keyModeFromString(text), std::nullopt) << text;
}

TEST(KeyState, StartsAtCMajorUnlocked) {
  const KeyState key;
  EXPECT_EQ(key.tonic, "C");
  EXPECT_EQ(key.mode, KeyMode::major);
  EXPECT_FALSE(key.locked);
  EXPECT_NE(key, (KeyState{"C", KeyMode::major, true}));
}

} // namespace zemtrio
