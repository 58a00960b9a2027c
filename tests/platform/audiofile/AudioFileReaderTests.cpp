/*
 * Writes files into a temporary folder and reads them back, checking errors, seeks, chunked reads
 * and limits. Reproducible noise serves as the signal because its samples vary, so a read that is
 * off by a frame does not match. Each test declares its folder first, so that the reader, declared
 * later, is destroyed before the folder is deleted.
 */
#include "platform/audiofile/AudioFileReader.h"

#include "platform/TemporaryDirectory.h"
#include "platform/TestSignals.h"
#include "platform/runtime/PlatformError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace zemtrio {

namespace {

// Cuts a finished file, so its beginning is well formed but its later part is gone.
void truncateToHalf(const std::filesystem::path& file) {
  std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
}

// Compares as many frames as `part` holds, so an empty part passes unseen; callers check the count
// that was read first. The samples must be exactly equal.
void expectSlice(const PCMBuffer& part, const PCMBuffer& whole, std::size_t start) {
  for (std::size_t c = 0; c < whole.format().channelCount; ++c)
    for (std::size_t i = 0; i < part.frameLength(); ++i)
      ASSERT_EQ(part.channel(c)[i], whole.channel(c)[start + i]) << "channel " << c << ", frame " << start + i;
}

} // namespace

// Opening, or at the latest reading, fails with an error that names the file; nothing crashes.
TEST(AudioFileReader, UnreadableFilesGiveErrors) {
  TemporaryDirectory folder;
  const PCMBuffer signal = TestSignals::noise({44100, 2}, 30000);
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
  } cases[] = {
      {"missing.m4a", [](const auto&) {}},
      {"empty.m4a", [](const auto& file) { TestSignals::writeText(file, ""); }},
      {"notes.txt", [](const auto& file) { TestSignals::writeText(file, "C E G\nAm7/E\n"); }},
      {"text-named.m4a", [](const auto& file) { TestSignals::writeText(file, "not audio at all"); }},
      {"truncated.m4a",
       [&](const auto& file) {
         TestSignals::writeFile(file, AudioFileType::m4a, signal);
         truncateToHalf(file);
       }},
      {"truncated.caf",
       [&](const auto& file) {
         TestSignals::writeFile(file, AudioFileType::caf, signal);
         truncateToHalf(file);
       }},
  };
  for (const auto& c : cases) {
    const std::filesystem::path file = folder.path() / c.name;
    c.make(file);
    try {
      AudioFileReader(file).readAll();
      ADD_FAILURE() << c.name << ": no error";
    } catch (const PlatformError& error) {
      EXPECT_EQ(error.domain(), PlatformError::audioFileDomain) << c.name;
      EXPECT_NE(error.localizedDescription().find(c.name), std::string::npos) << error.what();
    }
  }
}

// Ranges are read after seeks in both directions; compressed audio is decoded from before the range so
// that even the first frame of a range is exact.
TEST(AudioFileReader, ReadsFrameRangesExactlyAsTheWholeFile) {
  TemporaryDirectory folder;
  const PCMBuffer signal = TestSignals::noise({44100, 2}, 50000);
  // The ranges jump forwards and backwards and include both ends of the file: the third finishes
  // at frame 50000, the last one.
  const struct {
    std::size_t start;
    std::size_t count;
  } ranges[] = {{12345, 1000}, {0, 100}, {49900, 100}, {3000, 10}, {100, 5000}, {1023, 2}, {20000, 1}};
  for (const char* name : {"stem.m4a", "capture.caf"}) {
    SCOPED_TRACE(name);
    const auto file = folder.path() / name;
    TestSignals::writeFile(file, name == std::string("stem.m4a") ? AudioFileType::m4a : AudioFileType::caf, signal);
    AudioFileReader reader(file);
    // The reference is the reader's own full decode, not `signal`, since compressed audio need not
    // give back the samples that were written. It also leaves the reader at the end, so the first
    // range needs a seek back.
    const PCMBuffer whole = reader.readAll();
    for (const auto& range : ranges) {
      SCOPED_TRACE(range.start);
      reader.setFramePosition(static_cast<std::int64_t>(range.start));
      PCMBuffer part(reader.processingFormat(), range.count);
      ASSERT_EQ(reader.read(part, range.count), range.count);
      EXPECT_EQ(reader.framePosition(), static_cast<std::int64_t>(range.start + range.count));
      expectSlice(part, whole, range.start);
    }
  }
}

// How a capture is copied into a stem: chunk after chunk from a position, up to the end.
TEST(AudioFileReader, ReadsInChunksToTheEnd) {
  TemporaryDirectory folder;
  const auto file = folder.path() / "capture.caf";
  const PCMBuffer signal = TestSignals::noise({48000, 1}, 40000);
  TestSignals::writeFile(file, AudioFileType::caf, signal);
  AudioFileReader reader(file);
  reader.setFramePosition(7000);
  PCMBuffer chunk(reader.processingFormat(), 16384);
  std::size_t at = 7000;
  // From 7000 there are 33000 frames left: two full chunks make 32768, then 232, then 0 at the
  // end. The request for 100000 is limited by the chunk's capacity.
  for (std::size_t count : {16384U, 16384U, 232U, 0U}) {
    ASSERT_EQ(reader.read(chunk, 100000), count);
    expectSlice(chunk, signal, at);
    at += count;
  }
}

TEST(AudioFileReader, PositionsStayWithinTheFile) {
  TemporaryDirectory folder;
  const auto file = folder.path() / "capture.caf";
  TestSignals::writeFile(file, AudioFileType::caf, TestSignals::noise({44100, 2}, 500));
  AudioFileReader reader(file);
  // Positions outside the file are moved to its nearest end, -5 to 0 and 501 to 500. Reading at
  // the end is no error: it returns 0 and empties the buffer.
  reader.setFramePosition(-5);
  EXPECT_EQ(reader.framePosition(), 0);
  reader.setFramePosition(501);
  EXPECT_EQ(reader.framePosition(), 500);
  PCMBuffer buffer(reader.processingFormat(), 10);
  EXPECT_EQ(reader.read(buffer, 10), 0U);
  EXPECT_EQ(buffer.frameLength(), 0U);
}

TEST(AudioFileReader, RefusesABufferOfAnotherFormat) {
  TemporaryDirectory folder;
  const auto file = folder.path() / "sample.wav";
  TestSignals::writeFile(file, AudioFileType::wav, TestSignals::noise({44100, 2}, 500));
  AudioFileReader reader(file);
  // The rate and the size fit the file, so the channel count alone causes the refusal.
  PCMBuffer mono({44100, 1}, 500);
  EXPECT_THROW(reader.read(mono, 500), std::invalid_argument);
}

} // namespace zemtrio
