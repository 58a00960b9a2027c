#pragma once

#include "platform/audio/PCMBuffer.h"
#include "platform/audiofile/AudioFileType.h"
#include "platform/audiofile/AudioFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace zemtrio {

// Audio and files for the audio file tests.
namespace TestSignals {

// Silence with one full-scale click at `clickFrame` in every channel.
inline PCMBuffer click(const AudioFormat& format, std::size_t frames, std::size_t clickFrame) {
  PCMBuffer buffer(format, frames);
  buffer.setFrameLength(frames);
  for (std::size_t c = 0; c < format.channelCount; ++c) buffer.channel(c)[clickFrame] = 0.9F;
  return buffer;
}

// A different, reproducible value in every sample of every channel.
inline PCMBuffer noise(const AudioFormat& format, std::size_t frames) {
  PCMBuffer buffer(format, frames);
  buffer.setFrameLength(frames);
  std::uint32_t state = 12345;
  for (std::size_t c = 0; c < format.channelCount; ++c)
    for (float& sample : buffer.channel(c)) {
      state = state * 1664525U + 1013904223U;
      sample = static_cast<float>(state >> 8) / 16777216.0F - 0.5F;
    }
  return buffer;
}

// The frame with the largest magnitude in a channel.
inline std::size_t loudestFrame(const PCMBuffer& buffer, std::size_t channel) {
  const auto samples = buffer.channel(channel);
  const auto loudest =
      std::max_element(samples.begin(), samples.end(), [](float a, float b) { return std::abs(a) < std::abs(b); });
  return static_cast<std::size_t>(loudest - samples.begin());
}

// Writes `buffer` in pieces of `piece` frames, so that the writer has to join them.
inline void writeFile(const std::filesystem::path& file, AudioFileType type, const PCMBuffer& buffer,
                      std::size_t piece = 1000) {
  AudioFileWriter writer(file, type, buffer.format());
  for (std::size_t at = 0; at < buffer.frameLength(); at += piece) {
    const std::size_t count = std::min(piece, buffer.frameLength() - at);
    PCMBuffer part(buffer.format(), count);
    part.setFrameLength(count);
    for (std::size_t c = 0; c < buffer.format().channelCount; ++c)
      std::copy_n(buffer.channel(c).begin() + static_cast<std::ptrdiff_t>(at), count, part.channel(c).begin());
    writer.write(part);
  }
  writer.close();
}

inline void writeText(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

} // namespace TestSignals

} // namespace zemtrio
