/*
 * Compares AudioFormat values: changing either the 44100 rate or the channel count must make them
 * unequal.
 */
#include "platform/audio/AudioFormat.h"

#include <gtest/gtest.h>

namespace zemtrio {

TEST(AudioFormat, FormatsAreEqualWhenRateAndChannelsAre) {
  EXPECT_EQ((AudioFormat{44100, 2}), (AudioFormat{44100, 2}));
  EXPECT_NE((AudioFormat{44100, 2}), (AudioFormat{48000, 2}));
  EXPECT_NE((AudioFormat{44100, 2}), (AudioFormat{44100, 1}));
}

} // namespace zemtrio
