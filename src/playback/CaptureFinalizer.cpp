/*
 * Turns a raw recording into a stem file of one loop's length and returns its description.
 * finalize() first finds the frame where the loop starts, from the capture's times and, for
 * captures that align to the first note, from a transient near there. It then writes a head
 * cross-faded with the sound past the loop's end, the rest of the loop, and silence where the
 * recording is too short. The stem is written under a staged name and renamed when complete; the
 * raw file is removed last.
 */
#include "playback/CaptureFinalizer.h"

#include "loops/AudioAlignment.h"
#include "loops/StemPath.h"
#include "platform/audiofile/AudioFileReader.h"
#include "platform/audiofile/AudioFileWriter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <system_error>
#include <vector>

namespace zemtrio {

namespace CaptureFinalizer {

namespace {

namespace fs = std::filesystem;

// The search covers 50 ms before the expected start and 300 ms after it: at 48 kHz, 16,800 frames,
// 2,400 of them before.
constexpr double windowBefore = 0.05;
constexpr double windowLength = 0.35;
constexpr double longestCrossfade = 0.02;
constexpr std::size_t chunkFrames = 16'384;

std::int64_t framesIn(double sampleRate, double seconds) {
  return static_cast<std::int64_t>(std::floor(sampleRate * seconds));
}

// The recording around the expected start, mixed to one channel.
std::vector<float> monoWindow(AudioFileReader& raw, std::int64_t from, std::int64_t frames) {
  const AudioFormat& format = raw.processingFormat();
  PCMBuffer window(format, static_cast<std::size_t>(frames));
  raw.setFramePosition(from);
  const std::size_t read = raw.read(window, static_cast<std::size_t>(frames));
  std::vector<float> mono(read, 0.0F);
  for (std::size_t c = 0; c < format.channelCount; ++c)
    for (std::size_t i = 0; i < read; ++i) mono[i] += window.channel(c)[i];
  for (float& sample : mono) sample /= static_cast<float>(format.channelCount);
  return mono;
}

std::int64_t startFrame(AudioFileReader& raw, const FinishedCapture& capture, double fineAdjustmentMilliseconds) {
  const double sampleRate = raw.processingFormat().sampleRate;
  // Seconds from the file's start to the loop's. With the file started at 10.0, the anchor at
  // 12.0, 0.01 of latency and a -5 ms adjustment, that is 2.005 s, frame 96,240 at 48 kHz.
  const double offset = fineAdjustmentMilliseconds / 1000 + capture.latencySeconds + capture.anchorHostSeconds -
                        capture.fileStartHostSeconds;
  const auto expected = std::max<std::int64_t>(static_cast<std::int64_t>(std::round(sampleRate * offset)), 0);
  if (!capture.alignsToFirstNote) return expected;
  const std::int64_t from = std::max<std::int64_t>(expected - framesIn(sampleRate, windowBefore), 0);
  // Zero or negative when the window would start at or past the recording's end.
  const std::int64_t frames = std::min(framesIn(sampleRate, windowLength), raw.length() - from);
  if (frames <= 0) throw recordedAudioEmpty;
  const std::vector<float> mono = monoWindow(raw, from, frames);
  if (mono.empty()) throw recordedAudioEmpty;
  // The search works in window positions, so the expected frame goes in less `from`, which is
  // added back to the result.
  return from + AudioAlignment::transientFrame(mono, expected - from, sampleRate);
}

PCMBuffer readAt(AudioFileReader& raw, std::int64_t from, std::int64_t frames) {
  PCMBuffer buffer(raw.processingFormat(), static_cast<std::size_t>(frames));
  raw.setFramePosition(from);
  raw.read(buffer, static_cast<std::size_t>(frames));
  buffer.setFrameLength(static_cast<std::size_t>(frames));
  return buffer;
}

// An equal-power fade from the sound ringing past the loop's end into the loop's first frames.
PCMBuffer crossfadedHead(AudioFileReader& raw, std::int64_t start, std::int64_t loopFrames, std::int64_t frames) {
  PCMBuffer head = readAt(raw, start, frames);
  const PCMBuffer tail = readAt(raw, start + loopFrames, frames);
  // Avoids dividing by zero for a single frame. With 960 frames, frame 0 is tail alone and frame
  // 959 head alone, so the loop's last frame runs on into the sound that followed it in the
  // recording.
  const double span = frames < 3 ? 1.0 : static_cast<double>(frames - 1);
  for (std::size_t c = 0; c < head.format().channelCount; ++c)
    for (std::size_t i = 0; i < head.frameLength(); ++i) {
      const double angle = std::min(static_cast<double>(i) / span, 1.0) * std::numbers::pi / 2;
      head.channel(c)[i] =
          static_cast<float>(tail.channel(c)[i] * std::cos(angle) + head.channel(c)[i] * std::sin(angle));
    }
  return head;
}

// The loop from `from` on (after the cross-faded head), then silence up to its length.
void copyRest(AudioFileReader& raw, AudioFileWriter& stem, std::int64_t from, std::int64_t written,
              std::int64_t loopFrames, std::int64_t available) {
  PCMBuffer chunk(raw.processingFormat(), chunkFrames);
  raw.setFramePosition(from);
  // With a 96,000-frame loop and 90,000 available, 90,000 frames are copied and 6,000 of silence
  // follow; if reading ends early, silence fills that gap too.
  std::int64_t toCopy = std::min(available, loopFrames) - written;
  while (toCopy > 0) {
    const std::size_t read = raw.read(chunk, static_cast<std::size_t>(std::min<std::int64_t>(toCopy, chunkFrames)));
    if (read == 0) break;
    stem.write(chunk);
    written += static_cast<std::int64_t>(read);
    toCopy -= static_cast<std::int64_t>(read);
  }
  PCMBuffer silence(raw.processingFormat(), chunkFrames);
  while (written < loopFrames) {
    silence.setFrameLength(static_cast<std::size_t>(std::min<std::int64_t>(loopFrames - written, chunkFrames)));
    stem.write(silence);
    written += static_cast<std::int64_t>(silence.frameLength());
  }
}

void removeQuietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

} // namespace

AudioStemReference finalize(const FinishedCapture& capture, double logicalDuration, double fineAdjustmentMilliseconds,
                            const fs::path& storeRoot) {
  AudioFileReader raw(capture.rawFile);
  const AudioFormat format = raw.processingFormat();
  const std::int64_t start = startFrame(raw, capture, fineAdjustmentMilliseconds);
  const std::int64_t loopFrames = std::max<std::int64_t>(framesIn(format.sampleRate, logicalDuration), 1);
  const std::int64_t available = raw.length() - start;
  if (available < 1) throw notAligned;
  // The fade needs sound past the loop's end and takes at most half the loop or 20 ms. For 96,000
  // loop frames and 96,500 available at 48 kHz it is min(48,000, 500, 960) = 500; without surplus
  // it is 0 and the head is copied unfaded.
  const std::int64_t crossfade = std::min({loopFrames / 2, std::max<std::int64_t>(available - loopFrames, 0),
                                           framesIn(format.sampleRate, longestCrossfade)});

  const std::string loopName = capture.loopID.text();
  const std::string layerName = capture.layerID.text();
  const fs::path folder = storeRoot / "Loops" / loopName;
  fs::create_directories(folder);
  const fs::path stemFile = folder / (layerName + ".m4a");
  // Built step by step: GCC's -O3 warns falsely about one chained concatenation here.
  std::string stagedName = ".";
  stagedName += layerName;
  stagedName += "-staged.m4a";
  const fs::path stagedFile = folder / stagedName;
  removeQuietly(stagedFile);
  {
    AudioFileWriter stem(stagedFile, AudioFileType::m4a, format);
    std::int64_t written = 0;
    if (crossfade > 0) {
      stem.write(crossfadedHead(raw, start, loopFrames, crossfade));
      written = crossfade;
    }
    copyRest(raw, stem, start + written, written, loopFrames, available);
    stem.close();
  }
  removeQuietly(stemFile);
  // The staged file is closed by now, and an error while writing it would have left the previous
  // stem untouched.
  fs::rename(stagedFile, stemFile);
  // The recording goes last: a throw before this line leaves it on disk.
  removeQuietly(capture.rawFile);

  AudioStemReference reference;
  reference.id = Uuid::random();
  reference.layerID = capture.layerID;
  reference.relativeFilename = StemPath::relativeFilename(loopName, layerName);
  reference.format = "m4a/aac";
  reference.sampleRate = format.sampleRate;
  reference.channels = static_cast<int>(format.channelCount);
  reference.frameCount = loopFrames;
  reference.logicalDuration = logicalDuration;
  reference.tailDuration = static_cast<double>(crossfade) / format.sampleRate;
  reference.alignmentOffset = static_cast<double>(start) / format.sampleRate;
  return reference;
}

} // namespace CaptureFinalizer

} // namespace zemtrio
