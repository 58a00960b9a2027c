// Raw recordings made into stems: aligned on the attack near loop time zero, exactly one loop long, the ring past
// the end cross-faded in, padded when short, written under a staged name and moved; the errors of a recording
// with nothing to align.

#include "playback/CaptureFinalizer.h"

#include "platform/TemporaryDirectory.h"
#include "platform/TestSignals.h"
#include "platform/audiofile/AudioFileReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zemtrio {

namespace {

constexpr double rate = 48'000;
const AudioFormat stereo{rate, 2};
// Loop time zero is half a second into the raw file.
constexpr double fileStart = 100;
constexpr double anchor = 100.5;
constexpr std::size_t expectedFrame = 24'000;

struct CaptureFinalizerTest : testing::Test {
  TemporaryDirectory folder;

  // A raw recording of `frames` frames: silence with a 2 ms attack at `attackFrame`.
  FinishedCapture recording(std::size_t frames, std::size_t attackFrame) {
    PCMBuffer buffer(stereo, frames);
    buffer.setFrameLength(frames);
    for (std::size_t c = 0; c < 2; ++c)
      for (std::size_t i = attackFrame; i < std::min(attackFrame + 96, frames); ++i)
        buffer.channel(c)[i] = i == attackFrame + 10 ? 0.9F : 0.2F;
    FinishedCapture capture{Uuid::random(), Uuid::random(), folder.path() / "Zemtrio-capture-test.caf", fileStart,
                            anchor};
    TestSignals::writeFile(capture.rawFile, AudioFileType::caf, buffer);
    return capture;
  }

  std::filesystem::path stemFile(const FinishedCapture& capture) const {
    return folder.path() / "store" / "Loops" / capture.loopID.text() / (capture.layerID.text() + ".m4a");
  }
};

} // namespace

TEST_F(CaptureFinalizerTest, AStemIsExactlyOneLoopFromTheAttackWithTheRingPastItsEndFadedIn) {
  struct Case {
    const char* name;
    std::size_t afterLoop; // frames recorded after the loop's end
    double tail;
  };
  for (const Case& c : {Case{"30 ms after the end", 1440, 0.02}, Case{"5 ms after the end", 240, 0.005},
                        Case{"a second short", 0, 0}}) {
    SCOPED_TRACE(c.name);
    const std::size_t attack = expectedFrame + 1440; // 30 ms late
    const std::size_t recorded = c.afterLoop > 0 ? attack + 192'000 + c.afterLoop : attack + 192'000 - 48'000;
    const FinishedCapture capture = recording(recorded, attack);
    const AudioStemReference stem = CaptureFinalizer::finalize(capture, 4.0, 0, folder.path() / "store");
    EXPECT_EQ(stem.frameCount, 192'000);
    EXPECT_DOUBLE_EQ(stem.alignmentOffset, static_cast<double>(attack) / rate);
    EXPECT_DOUBLE_EQ(stem.tailDuration, c.tail);
    EXPECT_EQ(stem.relativeFilename,
              "Loops/" + capture.loopID.text() + "/" + capture.layerID.text() + ".m4a");
    EXPECT_EQ(stem.format, "m4a/aac");
    EXPECT_EQ(stem.layerID, capture.layerID);
    EXPECT_EQ(stem.channels, 2);
    EXPECT_EQ(stem.sampleRate, rate);

    AudioFileReader reader(stemFile(capture));
    const PCMBuffer decoded = reader.readAll();
    ASSERT_EQ(decoded.frameLength(), 192'000U) << "priming and padding are the container's, not the loop's";
    // The attack opens the stem (faded in from the ring past the end when there is one).
    const std::size_t loudest = TestSignals::loudestFrame(decoded, 0);
    if (c.tail > 0)
      EXPECT_LT(loudest, 200U);
    else
      EXPECT_NEAR(static_cast<double>(loudest), 10, 1);
    EXPECT_FALSE(std::filesystem::exists(capture.rawFile));
    std::string staged = "."; // built step by step: GCC's -O3 warns falsely about a chained concatenation
    staged += capture.layerID.text();
    staged += "-staged.m4a";
    EXPECT_FALSE(std::filesystem::exists(stemFile(capture).parent_path() / staged));
  }
}

TEST_F(CaptureFinalizerTest, TheFineAdjustmentMovesTheExpectedStart) {
  // No attack anywhere: the start is where loop time zero was expected.
  for (const double adjustment : {0.0, 20.0, -20.0}) {
    SCOPED_TRACE(adjustment);
    const FinishedCapture capture = recording(300'000, 299'000);
    const AudioStemReference stem = CaptureFinalizer::finalize(capture, 1.0, adjustment, folder.path() / "store");
    EXPECT_NEAR(stem.alignmentOffset, 0.5 + adjustment / 1000, 1e-9);
  }
}

// An overdub starts at the loop's boundary, moved by how late sound reaches the recording, and not at the first
// attack after it (the player may come in on the second beat).
TEST_F(CaptureFinalizerTest, AStemThatBeginsAtTheBoundaryStartsThereLessTheLatency) {
  struct Case {
    const char* name;
    bool alignsToFirstNote;
    double latency;
    double start;
  };
  const std::size_t attack = expectedFrame + 4800; // 100 ms after the boundary
  for (const Case& c : {Case{"first note", true, 0, static_cast<double>(attack) / rate},
                        Case{"first note heard 5 ms late", true, 0.005, static_cast<double>(attack) / rate},
                        Case{"boundary", false, 0, 0.5}, Case{"boundary heard 5 ms late", false, 0.005, 0.505}}) {
    SCOPED_TRACE(c.name);
    FinishedCapture capture = recording(200'000, attack);
    capture.alignsToFirstNote = c.alignsToFirstNote;
    capture.latencySeconds = c.latency;
    const AudioStemReference stem = CaptureFinalizer::finalize(capture, 1.0, 0, folder.path() / "store");
    EXPECT_NEAR(stem.alignmentOffset, c.start, 1e-9);
  }
}

TEST_F(CaptureFinalizerTest, ARecordingThatEndsBeforeLoopTimeZeroIsRefusedAndKept) {
  const FinishedCapture capture = recording(1000, 10);
  try {
    CaptureFinalizer::finalize(capture, 1.0, 0, folder.path() / "store");
    FAIL() << "finalized a recording with nothing after the start";
  } catch (const PlatformError& error) {
    EXPECT_EQ(error.domain(), "ZemtrioAudio");
    EXPECT_EQ(error.code(), 2);
    EXPECT_EQ(error.localizedDescription(), "Recorded audio was empty.");
  }
  EXPECT_FALSE(std::filesystem::exists(stemFile(capture)));
}

} // namespace zemtrio
