/*
 * Writes float buffers to 16-bit WAVE files in temporary folders and reads them back with the
 * platform's reader. The tests cover rounding, clipping at full scale and formats or paths that
 * the constructor refuses. A file is closed before it is read.
 */
#include "sampler/PCM16WaveWriter.h"

#include "platform/audiofile/AudioFileReader.h"
#include "platform/runtime/PlatformError.h"

#include "platform/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace zemtrio {

namespace {

// The offset continues the sine, so buffers of 1000 frames at 0 and 500 at 1000 join into the same
// signal as one of 1500.
PCMBuffer testSignal(std::size_t frames, std::size_t offset) {
  PCMBuffer buffer({48000, 2}, frames);
  buffer.setFrameLength(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    buffer.channel(0)[i] = 0.8F * std::sin(0.01F * static_cast<float>(i + offset));
    buffer.channel(1)[i] = -0.3F;
  }
  return buffer;
}

} // namespace

TEST(PCM16WaveWriter, WritesA16BitFileThatReadsBackWithinHalfAStep) {
  TemporaryDirectory folder;
  const auto file = folder.path() / "bounce.wav";
  PCM16WaveWriter writer(file, {48000, 2});
  writer.write(testSignal(1000, 0));
  writer.write(testSignal(500, 1000));
  writer.close();
  // A 44-byte header and 1500 frames of two 2-byte samples: 6044 bytes.
  EXPECT_EQ(std::filesystem::file_size(file), 44u + 1500u * 2u * 2u);
  AudioFileReader reader(file);
  EXPECT_EQ(reader.length(), 1500);
  EXPECT_EQ(reader.processingFormat(), (AudioFormat{48000, 2}));
  const PCMBuffer back = reader.readAll();
  const PCMBuffer expected = testSignal(1500, 0);
  for (std::size_t c = 0; c < 2; ++c)
    for (std::size_t i = 0; i < 1500; ++i) ASSERT_NEAR(back.channel(c)[i], expected.channel(c)[i], 0.5 / 32768);
}

TEST(PCM16WaveWriter, ClipsAtFullScale) {
  TemporaryDirectory folder;
  const auto file = folder.path() / "loud.wav";
  PCMBuffer loud({44100, 1}, 3);
  loud.setFrameLength(3);
  // Sixteen bits reach from -32768 to 32767, so 1.0 itself has no exact value and ends one step
  // below, as 1.7 does, while -3.0 stops at exactly -1.0.
  const float values[] = {1.7F, -3.0F, 1.0F};
  std::copy(std::begin(values), std::end(values), loud.channel(0).begin());
  PCM16WaveWriter writer(file, {44100, 1});
  writer.write(loud);
  writer.close();
  const PCMBuffer back = AudioFileReader(file).readAll();
  EXPECT_FLOAT_EQ(back.channel(0)[0], 32767.0F / 32768);
  EXPECT_FLOAT_EQ(back.channel(0)[1], -1.0F);
  EXPECT_FLOAT_EQ(back.channel(0)[2], 32767.0F / 32768);
}

TEST(PCM16WaveWriter, FailsForAFolderThatDoesNotExistOrAFormatItCannotWrite) {
  EXPECT_THROW(PCM16WaveWriter("/nonexistent/folder/out.wav", {44100, 2}), PlatformError);
  TemporaryDirectory folder;
  // A WAVE header stores the rate as a whole number, so 44100.5 cannot be represented.
  EXPECT_THROW(PCM16WaveWriter(folder.path() / "x.wav", {44100.5, 2}), PlatformError);
  EXPECT_THROW(PCM16WaveWriter(folder.path() / "x.wav", {44100, 0}), PlatformError);
}

} // namespace zemtrio
