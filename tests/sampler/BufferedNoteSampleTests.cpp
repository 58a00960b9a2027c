/*
 * Checks that a note sample made over a PCM buffer shares that buffer's frames, keeps it alive,
 * and is refused for input with no buffer, no channels or an unusable rate.
 */
#include "sampler/BufferedNoteSample.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zemtrio {

namespace {

// A new buffer's frames count only up to the length set, so the helper marks the whole capacity as
// filled.
std::shared_ptr<PCMBuffer> buffer(AudioFormat format, std::size_t frames) {
  auto result = std::make_shared<PCMBuffer>(format, frames);
  result->setFrameLength(frames);
  return result;
}

} // namespace

TEST(BufferedNoteSample, ReadsTheBufferInPlace) {
  const auto recording = buffer({48000, 2}, 300);
  recording->channel(1)[299] = 0.25F;
  const auto sample = BufferedNoteSample::make(recording);
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(sample->frameCount(), 300u);
  EXPECT_EQ(sample->sampleRate(), 48000);
  EXPECT_EQ(sample->channelCount(), 2u);
  // Equal addresses prove that no frames were copied; equal values alone would not.
  EXPECT_EQ(sample->channel(1).data(), recording->channel(1).data());
  EXPECT_EQ(sample->channel(1)[299], 0.25F);
}

TEST(BufferedNoteSample, RefusesBuffersTheRendererCannotRead) {
  const struct {
    const char* what;
    std::shared_ptr<PCMBuffer> buffer;
  } cases[] = {{"no buffer", nullptr},
               {"no channels", buffer({44100, 0}, 100)},
               {"rate 0", buffer({0, 2}, 100)},
               {"negative rate", buffer({-44100, 2}, 100)},
               {"rate not a number", buffer({std::nan(""), 2}, 100)},
               {"infinite rate", buffer({INFINITY, 2}, 100)}};
  for (const auto& example : cases) EXPECT_EQ(BufferedNoteSample::make(example.buffer), nullptr) << example.what;
}

TEST(BufferedNoteSample, KeepsItsBufferAlive) {
  auto recording = buffer({44100, 1}, 10);
  recording->channel(0)[3] = 0.5F;
  const auto sample = BufferedNoteSample::make(recording);
  // Drops the test's own reference, leaving the sample's share as what keeps the frames readable
  // below.
  recording.reset();
  EXPECT_EQ(sample->channel(0)[3], 0.5F);
}

} // namespace zemtrio
