/*
 * Checks how a bank picks the recording for a note, and which samples, envelope and gain the piano
 * and ukulele factories put into a bank. The picking and piano tests build their samples in
 * memory, while the ukulele test loads real recordings and needs them in the resource directory.
 */
#include "sampler/SampleBank.h"

#include "SoundTestSupport.h"

#include "platform/runtime/PlatformError.h"
#include "sampler/SampleResources.h"
#include "sampler/UkuleleSampleMap.h"

#include <gtest/gtest.h>

#include <climits>

namespace zemtrio {

using SoundTestSupport::constantSample;

TEST(SampleBank, NearestSampleWinsAndTheHigherAtEqualDistance) {
  const SampleBank bank =
      SoundTestSupport::bank({{40, constantSample(0, 10)}, {50, constantSample(0, 10)}, {52, constantSample(0, 10)}});
  // 45 is five away from both 40 and 50, and 51 is one away from 50 and 52. At INT_MIN and INT_MAX
  // a plain int subtraction of the two notes can overflow, so the search has to measure distance
  // in another way.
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
  EXPECT_EQ(SampleBank{}.nearest(60), nullptr);
}

TEST(SampleBank, PianoBankKeepsTheBuffersASampleCanRead) {
  PianoBank decoded;
  auto good = std::make_shared<PCMBuffer>(AudioFormat{44100, 2}, 100);
  good->setFrameLength(100);
  decoded.buffers.emplace(60, good);
  // No channels, and no frame length set: the bank must leave this one out.
  decoded.buffers.emplace(61, std::make_shared<PCMBuffer>(AudioFormat{44100, 0}, 100));
  const SampleBank bank = SampleBank::piano(decoded);
  ASSERT_EQ(bank.samples.size(), 1u);
  // Equal addresses show that the bank shares the decoded audio instead of copying it.
  EXPECT_EQ(bank.samples.at(60)->channel(0).data(), good->channel(0).data());
  EXPECT_EQ(bank.envelope, NoteEnvelope::piano());
  EXPECT_EQ(bank.gain, 1.0F);
}

TEST(SampleBank, UkuleleBankHoldsTheNineRecordingsWithTheUkuleleEnvelopeAndGain) {
  const SampleBank bank = SampleBank::ukulele(SampleResources::directory());
  ASSERT_EQ(bank.samples.size(), UkuleleSampleMap::files.size());
  for (const auto& file : UkuleleSampleMap::files) {
    const auto& sample = bank.samples.at(file.midi);
    EXPECT_GT(sample->frameCount(), 44100u) << file.name;
    EXPECT_EQ(sample->sampleRate(), 44100) << file.name;
  }
  EXPECT_EQ(bank.envelope, NoteEnvelope::ukulele());
  EXPECT_FLOAT_EQ(bank.gain, 0.31F);
}

TEST(SampleBank, UkuleleBankFailsWhenARecordingIsMissing) {
  EXPECT_THROW(SampleBank::ukulele("/nonexistent/Samples"), PlatformError);
}

} // namespace zemtrio
