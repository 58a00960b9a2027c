/*
 * Checks how a bank picks the recording for a pitch and how the piano and ukulele banks are
 * filled. The lookup runs on a bank made in memory and the piano bank on hand-made buffers. The
 * ukulele tests go through the file system, so the recordings must be in the resource directory
 * before they run.
 */
#include "sound/ProgressionSampleBank.h"

#include "SoundTestSupport.h"

#include "platform/runtime/PlatformError.h"
#include "sound/SampleResources.h"
#include "sound/UkuleleSampleMap.h"

#include <gtest/gtest.h>

#include <climits>

namespace zemtrio {

using SoundTestSupport::constantSample;

TEST(ProgressionSampleBank, NearestSampleWinsAndTheHigherAtEqualDistance) {
  const ProgressionSampleBank bank =
      SoundTestSupport::bank({{40, constantSample(0, 10)}, {50, constantSample(0, 10)}, {52, constantSample(0, 10)}});
  // 45 is five semitones from both 40 and 50 and goes to 50; 51 is one from both 50 and 52 and
  // goes to 52. The distance from INT_MIN to 40 does not fit an int, so the lookup must not rest
  // on plain int subtraction.
  const struct {
    int midi;
    int recordedAt;
  } cases[] = {{INT_MIN, 40}, {30, 40}, {40, 40}, {44, 40}, {45, 50},
               {46, 50},      {51, 52}, {52, 52}, {53, 52}, {INT_MAX, 52}};
  for (const auto& example : cases) {
    const auto* found = bank.nearest(example.midi);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->first, example.recordedAt) << example.midi;
  }
  EXPECT_EQ(ProgressionSampleBank{}.nearest(60), nullptr);
}

TEST(ProgressionSampleBank, PianoBankKeepsTheBuffersASampleCanRead) {
  PianoBank decoded;
  auto good = std::make_shared<PCMBuffer>(AudioFormat{44100, 2}, 100);
  good->setFrameLength(100);
  decoded.buffers.emplace(60, good);
  // With no channels there is nothing to read, so key 61 must be left out of the bank.
  decoded.buffers.emplace(61, std::make_shared<PCMBuffer>(AudioFormat{44100, 0}, 100));
  const ProgressionSampleBank bank = ProgressionSampleBank::piano(decoded);
  ASSERT_EQ(bank.samples.size(), 1u);
  // Equal data pointers show that the bank shares the decoded frames instead of copying them.
  EXPECT_EQ(bank.samples.at(60)->channel(0).data(), good->channel(0).data());
  EXPECT_EQ(bank.envelope, ProgressionEnvelope::piano());
  EXPECT_EQ(bank.gain, 1.0F);
}

TEST(ProgressionSampleBank, UkuleleBankHoldsTheNineRecordingsWithTheUkuleleEnvelopeAndGain) {
  const ProgressionSampleBank bank = ProgressionSampleBank::ukulele(SampleResources::directory());
  ASSERT_EQ(bank.samples.size(), UkuleleSampleMap::files.size());
  for (const auto& file : UkuleleSampleMap::files) {
    const auto& sample = bank.samples.at(file.midi);
    // More than 44100 frames at 44100 Hz means that each recording lasts over a second.
    EXPECT_GT(sample->frameCount(), 44100u) << file.name;
    EXPECT_EQ(sample->sampleRate(), 44100) << file.name;
  }
  EXPECT_EQ(bank.envelope, ProgressionEnvelope::ukulele());
  EXPECT_FLOAT_EQ(bank.gain, 0.31F);
}

TEST(ProgressionSampleBank, UkuleleBankFailsWhenARecordingIsMissing) {
  EXPECT_THROW(ProgressionSampleBank::ukulele("/nonexistent/Samples"), PlatformError);
}

} // namespace zemtrio
