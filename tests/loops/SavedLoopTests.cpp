/*
 * Tests which source a loop plays from and whether a copy shares anything with the loop it came
 * from.
 */
#include "loops/SavedLoop.h"

#include "LoopTestSupport.h"

#include <gtest/gtest.h>

namespace zemtrio {

TEST(SavedLoop, EffectivePlaybackSource) {
  const AudioStemReference stem{Uuid::random(), Uuid::random(), "Loops/A/B.m4a", "m4a/aac", 44100, 1, 44100, 1, 0, 0};
  using Stems = std::optional<std::vector<AudioStemReference>>;
  struct Case {
    Stems stems;
    std::optional<LoopPlaybackSource> chosen;
    LoopPlaybackSource expected;
  };
  // Audio needs at least one stem: with no list or an empty one, even a chosen audio source falls
  // back to MIDI. With a stem the choice decides, and without a choice audio is used.
  const Case cases[] = {
      {std::nullopt, std::nullopt, LoopPlaybackSource::midi},
      {std::nullopt, LoopPlaybackSource::audio, LoopPlaybackSource::midi},
      {Stems{std::vector<AudioStemReference>{}}, LoopPlaybackSource::audio, LoopPlaybackSource::midi},
      {Stems{{stem}}, std::nullopt, LoopPlaybackSource::audio},
      {Stems{{stem}}, LoopPlaybackSource::midi, LoopPlaybackSource::midi},
      {Stems{{stem}}, LoopPlaybackSource::audio, LoopPlaybackSource::audio},
  };
  for (const Case& c : cases) {
    SavedLoop loop;
    loop.audioStems = c.stems;
    loop.playbackSource = c.chosen;
    EXPECT_EQ(loop.effectivePlaybackSource(), c.expected);
  }
}

TEST(SavedLoop, CopiesAreIndependentValues) {
  SavedLoop loop;
  loop.layers = {LoopTestSupport::layer({LoopTestSupport::noteOn(0, 60)})};
  SavedLoop copy = loop;
  EXPECT_EQ(copy, loop);
  // The change is made deep inside, in an event of a layer, where shared storage would show.
  copy.layers[0].events[0].data2 = 1;
  EXPECT_NE(copy, loop);
  EXPECT_EQ(loop.layers[0].events[0].data2, 100);
}

} // namespace zemtrio
