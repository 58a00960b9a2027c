/*
 * Pins the order of allKeyModes and the two spellings of a mode: a capitalised label and a
 * lower-case toString.
 */
#include "store/KeyModeLabel.h"

#include <gtest/gtest.h>

namespace zemtrio {

TEST(KeyModeLabel, MajorThenMinorWithTheirLabels) {
  ASSERT_EQ(allKeyModes.size(), 2u);
  EXPECT_EQ(allKeyModes[0], KeyMode::major);
  EXPECT_EQ(allKeyModes[1], KeyMode::minor);
  EXPECT_EQ(label(KeyMode::major), "Major");
  EXPECT_EQ(label(KeyMode::minor), "Minor");
  EXPECT_EQ(toString(KeyMode::minor), "minor");
}

} // namespace zemtrio
