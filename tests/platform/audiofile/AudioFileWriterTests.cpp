/*
 * Sound is written to disk and read back, and the result is held against the signal that went in.
 * CAF and WAV must return the same samples, while M4A, whose coding is lossy, must keep the length
 * and the place of a click. TestSignals makes each signal and writes it, and AudioFileReader
 * decodes it into a PCMBuffer. The last two tests drive AudioFileWriter directly, for the errors
 * of its constructor and of write.
 */
#include "platform/audiofile/AudioFileWriter.h"

#include "platform/TemporaryDirectory.h"
#include "platform/TestSignals.h"
#include "platform/audiofile/AudioFileReader.h"
#include "platform/runtime/PlatformError.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace zemtrio {

namespace {

struct Case {
  AudioFormat format;
  std::size_t frames;
  std::size_t click;
};

// A failed ASSERT leaves this helper only, and the calling test goes on. Format and length come
// first because the loops index both buffers by the expected one's bounds.
void expectSameSamples(const PCMBuffer& actual, const PCMBuffer& expected) {
  ASSERT_EQ(actual.format(), expected.format());
  ASSERT_EQ(actual.frameLength(), expected.frameLength());
  for (std::size_t c = 0; c < expected.format().channelCount; ++c)
    for (std::size_t i = 0; i < expected.frameLength(); ++i)
      ASSERT_EQ(actual.channel(c)[i], expected.channel(c)[i]) << "channel " << c << ", frame " << i;
}

} // namespace

// The encoder's priming must be marked in the file and skipped on reading, and its padding cut, or lengths
// would grow by about 2000 frames and every click would move. At 22.05 kHz mono, 256 kbit/s is more than AAC
// can carry, and the encoder settles for its maximum.
TEST(AudioFileWriter, AnM4aStemReadsBackWithItsExactLengthAndClickPosition) {
  // The lengths sit on edges: 1025 frames are one more than an AAC packet of 1024, with the click
  // in that extra frame, and 29999 is the last of 30000 frames, lost if the end were cut one
  // short.
  const Case cases[] = {
      {{44100, 2}, 1000, 500},  {{44100, 2}, 44100, 22050}, {{44100, 2}, 44101, 44000}, {{48000, 1}, 44101, 1},
      {{48000, 2}, 1025, 1024}, {{44100, 2}, 1, 0},         {{22050, 1}, 30000, 29999},
  };
  TemporaryDirectory folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.frames) + " frames, click at " + std::to_string(c.click));
    const auto file = folder.path() / "stem.m4a";
    // Each round reuses the path, so a longer file must be replaced whole: the single frame
    // follows 1025.
    TestSignals::writeFile(file, AudioFileType::m4a, TestSignals::click(c.format, c.frames, c.click));
    AudioFileReader reader(file);
    EXPECT_EQ(reader.processingFormat(), c.format);
    EXPECT_EQ(reader.length(), static_cast<std::int64_t>(c.frames));
    const PCMBuffer decoded = reader.readAll();
    ASSERT_EQ(decoded.frameLength(), c.frames);
    // Lossy coding alters the sample values, so only the loudest frame's position is compared, in
    // each channel.
    for (std::size_t channel = 0; channel < c.format.channelCount; ++channel)
      EXPECT_EQ(TestSignals::loudestFrame(decoded, channel), c.click);
  }
}

TEST(AudioFileWriter, PCMFilesReadBackBitExact) {
  const AudioFormat formats[] = {{44100, 2}, {48000, 1}, {96000, 3}};
  TemporaryDirectory folder;
  for (const AudioFileType type : {AudioFileType::caf, AudioFileType::wav})
    for (const AudioFormat& format : formats)
      for (const std::size_t frames : {std::size_t{1}, std::size_t{4096}, std::size_t{44101}}) {
        SCOPED_TRACE(std::to_string(frames) + " frames at " + std::to_string(format.sampleRate));
        const auto file = folder.path() / (type == AudioFileType::caf ? "capture.caf" : "sample.wav");
        const PCMBuffer written = TestSignals::noise(format, frames);
        // In pieces of 1024 frames, 4096 makes four full ones and 44101 makes 43 with 69 left
        // over.
        TestSignals::writeFile(file, type, written, 1024);
        expectSameSamples(AudioFileReader(file).readAll(), written);
      }
}

// The staging of odd-sized pieces into encoder frames must not change what is encoded.
TEST(AudioFileWriter, WritingInPiecesEncodesTheSameAsAllAtOnce) {
  TemporaryDirectory folder;
  const PCMBuffer signal = TestSignals::noise({44100, 2}, 20000);
  TestSignals::writeFile(folder.path() / "whole.m4a", AudioFileType::m4a, signal, signal.frameLength());
  // Three pieces make 999 frames, so the fourth crosses the packet boundary at 1024; after 60
  // pieces, 20 frames remain for a short last one.
  TestSignals::writeFile(folder.path() / "pieces.m4a", AudioFileType::m4a, signal, 333);
  expectSameSamples(AudioFileReader(folder.path() / "pieces.m4a").readAll(),
                    AudioFileReader(folder.path() / "whole.m4a").readAll());
}

TEST(AudioFileWriter, FilesThatCannotBeWrittenGiveErrors) {
  TemporaryDirectory folder;
  const struct {
    const char* what;
    std::filesystem::path file;
    AudioFormat format;
  } cases[] = {
      {"missing folder", folder.path() / "missing" / "stem.m4a", {44100, 2}},
      {"no channels", folder.path() / "stem.m4a", {44100, 0}},
      {"no sample rate", folder.path() / "stem.m4a", {0, 2}},
      {"fractional sample rate", folder.path() / "stem.m4a", {44100.5, 2}},
  };
  for (const auto& c : cases) {
    try {
      // Opening alone must throw, before any write; an exception of another type passes the catch
      // below and fails the test.
      AudioFileWriter writer(c.file, AudioFileType::m4a, c.format);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const PlatformError& error) {
      EXPECT_EQ(error.domain(), PlatformError::audioFileDomain) << c.what;
      EXPECT_LT(error.code(), 0) << c.what;
      EXPECT_NE(error.localizedDescription().find(c.file.filename().string()), std::string::npos) << c.what;
    }
  }
}

TEST(AudioFileWriter, RefusesBuffersOfAnotherFormatAndWritesAfterClose) {
  TemporaryDirectory folder;
  AudioFileWriter writer(folder.path() / "capture.caf", AudioFileType::caf, {44100, 2});
  EXPECT_THROW(writer.write(TestSignals::noise({44100, 1}, 10)), std::invalid_argument);
  writer.write(TestSignals::noise({44100, 2}, 10));
  writer.close();
  EXPECT_THROW(writer.write(TestSignals::noise({44100, 2}, 10)), PlatformError);
  // Only the accepted write counts, so neither refused one added frames. The writer still exists
  // here, so close() itself must have finished the file.
  EXPECT_EQ(AudioFileReader(folder.path() / "capture.caf").length(), 10);
}

} // namespace zemtrio
