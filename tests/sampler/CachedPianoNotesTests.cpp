#include "sampler/CachedPianoNotes.h"

#include "platform/TemporaryDirectory.h"
#include "platform/audiofile/AudioFileReader.h"
#include "platform/runtime/PlatformError.h"
#include "sampler/SampleResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace zemtrio {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> entryNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Both held in 16 bits, as the cache holds the piano.
bool sameFrames(const PCMBuffer& a, const PCMBuffer& b) {
  if (a.format() != b.format() || a.frameLength() != b.frameLength()) return false;
  if (a.storage() != PCMBuffer::Storage::int16 || b.storage() != PCMBuffer::Storage::int16) return false;
  for (std::size_t c = 0; c < a.format().channelCount; ++c)
    if (!std::equal(a.channel16(c).begin(), a.channel16(c).end(), b.channel16(c).begin())) return false;
  return true;
}

} // namespace

// The generated recordings: a note is converted once to the rate asked and kept under that rate's name (as `render`
// keeps it); a later start maps the same frames from the entry and hands the engine a buffer of its own.
TEST(CachedPianoNotes, ANoteIsConvertedOnceAndThenComesFromItsEntry) {
  const fs::path samples = SampleResources::directory();
  TemporaryDirectory folder;
  const DecodedSampleCache cache(folder.path());
  const AudioFormat recorded = CachedPianoNotes::recordedFormat(cache, samples);
  EXPECT_EQ(recorded, (AudioFormat{44100, 2}));
  ASSERT_EQ(entryNames(folder.path()).size(), 1U) << "middle C, at its own rate";

  const auto converted = CachedPianoNotes::buffer(cache, samples, 21, recorded, 48000);
  ASSERT_TRUE(converted);
  EXPECT_EQ(converted->format(), (AudioFormat{48000, 2}));
  const auto length = static_cast<double>(AudioFileReader(SampleResources::pianoFile(samples, 21)).length());
  EXPECT_NEAR(static_cast<double>(converted->frameLength()), std::round(length * 48000 / 44100), 1);
  const auto own = CachedPianoNotes::buffer(cache, samples, 60, recorded, 44100);
  ASSERT_TRUE(own);
  const std::vector<std::string> names = entryNames(folder.path());
  ASSERT_EQ(names.size(), 2U) << "middle C at its own rate was there already";
  EXPECT_EQ(
      std::count_if(names.begin(), names.end(), [](const std::string& name) { return name.ends_with("-48000.pcm"); }),
      1);

  const DecodedSampleCache later(folder.path());
  EXPECT_EQ(CachedPianoNotes::recordedFormat(later, samples), recorded);
  const auto again = CachedPianoNotes::buffer(later, samples, 21, recorded, 48000);
  ASSERT_TRUE(again);
  EXPECT_NE(again, converted);
  EXPECT_TRUE(sameFrames(*again, *converted));
  EXPECT_TRUE(sameFrames(*CachedPianoNotes::buffer(later, samples, 60, recorded, 44100), *own));
  EXPECT_EQ(entryNames(folder.path()), names);
}

// A recording in other channels than the piano's is the piano's error, decoded as from its entry.
TEST(CachedPianoNotes, ANoteInOtherChannelsIsRefused) {
  const fs::path samples = SampleResources::directory();
  TemporaryDirectory folder;
  const DecodedSampleCache cache(folder.path());
  EXPECT_THROW(CachedPianoNotes::sample(cache, samples, 64, {44100, 1}, 48000), PlatformError);
  ASSERT_TRUE(CachedPianoNotes::sample(cache, samples, 64, {44100, 2}, 48000));
  EXPECT_THROW(CachedPianoNotes::sample(cache, samples, 64, {44100, 1}, 48000), PlatformError);
}

} // namespace zemtrio
