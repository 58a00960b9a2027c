#include "progression/PlaybackRandom.h"

#include <gtest/gtest.h>

namespace zemtrio {

// Reference values of SplitMix64 seeded with 0.
TEST(PlaybackRandom, MatchesPublishedSequence) {
  PlaybackRandom random(0);
  EXPECT_EQ(random.next(), 0xE220A8397B1DCDAFULL);
  EXPECT_EQ(random.next(), 0x6E789E6AA1B965F4ULL);
  EXPECT_EQ(random.next(), 0x06C45D188009454FULL);
}

} // namespace zemtrio
