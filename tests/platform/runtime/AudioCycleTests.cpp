/*
 * Checks the conversion between host time and frame offset within an audio cycle, in both
 * directions.
 */
#include "platform/runtime/AudioCycle.h"

#include <gtest/gtest.h>

namespace zemtrio {

TEST(AudioCycle, HostTimesMapToTheNearestFrame) {
  // 48 kHz: 20833.33 ns per frame, first frame at host time 1 s.
  const AudioCycle cycle{256, 1000, 1'000'000'000, 1e9 / 48000};
  const struct {
    std::uint64_t hostTime;
    std::int64_t offset;
  } cases[] = {{1'000'000'000, 0},   {1'000'010'000, 0}, {1'000'010'500, 1}, {1'000'020'833, 1},
               {1'005'333'333, 256}, {999'979'167, -1},  {999'000'000, -48}, {1'001'000'000, 48}};
  for (const auto& c : cases) EXPECT_EQ(cycle.offsetOf(c.hostTime), c.offset) << c.hostTime;
}

TEST(AudioCycle, FramesMapBackToTheirHostTimes) {
  const AudioCycle cycle{256, 0, 5'000'000, 1e9 / 48000};
  EXPECT_EQ(cycle.hostTimeAt(0), 5'000'000U);
  EXPECT_EQ(cycle.hostTimeAt(48), 6'000'000U);
  EXPECT_EQ(cycle.hostTimeAt(1), 5'020'833U);
  for (std::size_t offset : {0U, 1U, 17U, 255U}) EXPECT_EQ(cycle.offsetOf(cycle.hostTimeAt(offset)), offset);
}

} // namespace zemtrio
