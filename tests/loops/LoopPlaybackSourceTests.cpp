/*
 * Checks the order of the playback sources and their raw texts, which are matched with regard to
 * case, so "MIDI" gives no source.
 */
#include "loops/LoopPlaybackSource.h"

#include <gtest/gtest.h>

namespace zemtrio {

TEST(LoopPlaybackSource, CasesInOrderWithRawValues) {
  EXPECT_EQ(allLoopPlaybackSources[0], LoopPlaybackSource::audio);
  EXPECT_EQ(allLoopPlaybackSources[1], LoopPlaybackSource::midi);
  EXPECT_EQ(toString(LoopPlaybackSource::audio), "audio");
  EXPECT_EQ(loopPlaybackSourceFromString("midi"), LoopPlaybackSource::midi);
  EXPECT_EQ(loopPlaybackSourceFromString("MIDI"), std::nullopt);
}

} // namespace zemtrio
