/*
 * Checks that each capture state turns into its raw text and back, that the list keeps this order,
 * and that unknown text gives no state.
 */
#include "loops/AudioCaptureState.h"

#include <gtest/gtest.h>

namespace zemtrio {

TEST(AudioCaptureState, RawValuesInOrder) {
  const char* const raw[] = {"unavailable", "permissionNeeded", "ready", "recording", "processing", "failed"};
  for (std::size_t i = 0; i < allAudioCaptureStates.size(); ++i) {
    EXPECT_EQ(toString(allAudioCaptureStates[i]), raw[i]);
    EXPECT_EQ(audioCaptureStateFromString(raw[i]), allAudioCaptureStates[i]);
  }
  EXPECT_EQ(audioCaptureStateFromString("idle"), std::nullopt);
}

} // namespace zemtrio
