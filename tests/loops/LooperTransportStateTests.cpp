/*
 * Checks that two looper states are equal when their phases match, that the beat counts in the
 * comparison only while counting in, and that a default-constructed state is idle.
 */
#include "loops/LooperTransportState.h"

#include <gtest/gtest.h>

namespace zemtrio {

using Phase = LooperTransportState::Phase;

TEST(LooperTransportState, OnlyTheCountInComparesItsBeats) {
  EXPECT_EQ(LooperTransportState::countingIn(3), LooperTransportState::countingIn(3));
  EXPECT_NE(LooperTransportState::countingIn(3), LooperTransportState::countingIn(2));
  EXPECT_EQ((LooperTransportState{Phase::playing, 1}), (LooperTransportState{Phase::playing, 4}));
  EXPECT_NE(LooperTransportState{Phase::idle}, LooperTransportState{Phase::armed});
  EXPECT_EQ(LooperTransportState{}.phase, Phase::idle);
}

} // namespace zemtrio
