#include "platform/audiofile/AudioFileCodecs.h"

#include "platform/runtime/PlatformError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zemtrio {

namespace {

constexpr double tone = 997;

// A tone whose phase differs by channel, so that swapped or shifted channels show.
double toneAt(double seconds, std::size_t channel) {
  return 0.5 * std::sin(2 * std::numbers::pi * tone * seconds + static_cast<double>(channel));
}

PCMBuffer toneBuffer(const AudioFormat& format, std::size_t frames) {
  PCMBuffer buffer(format, frames);
  buffer.setFrameLength(frames);
  for (std::size_t c = 0; c < format.channelCount; ++c)
    for (std::size_t i = 0; i < frames; ++i)
      buffer.channel(c)[i] = static_cast<float>(toneAt(static_cast<double>(i) / format.sampleRate, c));
  return buffer;
}

} // namespace

// Up, down and by a large ratio: the tone is where it was in time, from a little after the start to a little before
// the end (the filter sees silence beyond both), and the length is the same duration. Linear interpolation misses
// this tone by about 1e-3 at these rates; the band-limited filter by a few millionths.
TEST(AudioResampling, KeepsTheSoundAndItsTiming) {
  const struct {
    double from, to;
    std::size_t channels, frames, expectedFrames;
  } cases[] = {{44'100, 48'000, 2, 44'100, 48'000},
               {48'000, 44'100, 2, 12'345, 11'342},
               {22'050, 96'000, 1, 10'000, 43'537},
               {44'100, 44'100, 3, 999, 999}};
  for (const auto& example : cases) {
    const PCMBuffer converted =
        AudioFileCodecs::loaded().resampled(toneBuffer({example.from, example.channels}, example.frames), example.to);
    ASSERT_EQ(converted.format(), (AudioFormat{example.to, example.channels})) << example.from;
    ASSERT_EQ(converted.frameLength(), example.expectedFrames) << example.from << " to " << example.to;
    const auto margin = static_cast<std::size_t>(example.to / 100);
    double worst = 0;
    for (std::size_t c = 0; c < example.channels; ++c)
      for (std::size_t i = margin; i + margin < converted.frameLength(); ++i)
        worst = std::max(worst, std::abs(converted.channel(c)[i] - toneAt(static_cast<double>(i) / example.to, c)));
    EXPECT_LT(worst, 1e-4) << example.from << " to " << example.to;
  }
}

TEST(AudioResampling, RefusesRatesItCannotMeanAndTakesEmptyBuffers) {
  const PCMBuffer buffer = toneBuffer({44'100, 2}, 100);
  for (const double rate : {44'100.5, 0.0, -48'000.0, 1e9, std::nan("")})
    EXPECT_THROW(AudioFileCodecs::loaded().resampled(buffer, rate), PlatformError) << rate;
  EXPECT_THROW(AudioFileCodecs::loaded().resampled(toneBuffer({44'100.25, 2}, 100), 48'000), PlatformError);
  const PCMBuffer empty = AudioFileCodecs::loaded().resampled(PCMBuffer({44'100, 2}, 0), 48'000);
  EXPECT_EQ(empty.frameLength(), 0U);
  EXPECT_EQ(empty.format(), (AudioFormat{48'000, 2}));
}

} // namespace zemtrio
