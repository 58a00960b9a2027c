/*
 * Checks that device names are compared and searched without regard to case, in accented Latin and
 * Cyrillic letters too, and that folding copes with malformed text.
 */
#include "keyboard/DeviceName.h"

#include <gtest/gtest.h>

namespace zemtrio {

TEST(DeviceName, ComparesRegardlessOfCaseInEveryScript) {
  EXPECT_EQ(DeviceName::folded("Yamaha P-125"), "yamaha p-125");
  EXPECT_TRUE(DeviceName::equalIgnoringCase("ÉLAN Piano", "élan piano"));
  EXPECT_TRUE(DeviceName::equalIgnoringCase("КЛАВИШИ", "клавиши"));
  EXPECT_TRUE(DeviceName::containsIgnoringCase("Yamaha p-125 MIDI 1", "P-125"));
  EXPECT_FALSE(DeviceName::containsIgnoringCase("Yamaha P-121", "P-125"));
  EXPECT_TRUE(DeviceName::lessIgnoringCase("A Synth", "b synth"));
  EXPECT_FALSE(DeviceName::lessIgnoringCase("b synth", "A Synth"));
  // Folding goes on past the stray byte: 0xFF stays, and the SS after it becomes ss.
  EXPECT_EQ(DeviceName::folded(std::string("Ba\xFFSS", 5)), std::string("ba\xFFss", 5)) << "bytes that are not UTF-8";
}

} // namespace zemtrio
