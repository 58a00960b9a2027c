/*
 * Checks the paths built for piano and ukulele samples, then opens each listed recording to see
 * that it can be read and is not empty. The path test touches no files, but the other two need the
 * built samples in the resource directory.
 */
#include "sampler/SampleResources.h"

#include "platform/audiofile/AudioFileReader.h"
#include "sampler/UkuleleSampleMap.h"

#include <gtest/gtest.h>

namespace zemtrio {

TEST(SampleResources, NamesFilesLikeTheApplicationsResources) {
  EXPECT_EQ(SampleResources::pianoFile("/s", 60), std::filesystem::path("/s/Piano88/MIDI-60.m4a"));
  EXPECT_EQ(SampleResources::ukuleleFile("/s", "Cs4"), std::filesystem::path("/s/Ukulele/Cs4.wav"));
}

TEST(SampleResources, TheBuildGeneratedAllPianoSamplesInOneFormat) {
  // The lowest note sets the format that all the others must share; a note that differs is
  // reported by its midi number.
  const AudioFormat first =
      AudioFileReader(SampleResources::pianoFile(SampleResources::directory(), SampleResources::lowestPianoNote))
          .processingFormat();
  for (int midi = SampleResources::lowestPianoNote; midi <= SampleResources::highestPianoNote; ++midi) {
    const AudioFileReader reader(SampleResources::pianoFile(SampleResources::directory(), midi));
    EXPECT_EQ(reader.processingFormat(), first) << midi;
    EXPECT_GT(reader.length(), 0) << midi;
  }
}

TEST(SampleResources, TheBuildGeneratedAllUkuleleSamples) {
  for (const UkuleleSampleMap::File& file : UkuleleSampleMap::files) {
    const AudioFileReader reader(SampleResources::ukuleleFile(SampleResources::directory(), file.name));
    EXPECT_GT(reader.length(), 0) << file.name;
  }
}

} // namespace zemtrio
