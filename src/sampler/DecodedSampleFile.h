#pragma once

#include "platform/audio/PCMBuffer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace zemtrio {

// The layout of a decoded recording in the decoded sample cache: this header, then each channel's frames as
// 16-bit integers (PCM16), one channel after another, in the machine's own byte order (the cache never leaves it).
namespace DecodedSampleFile {

struct Header {
  std::array<char, 8> magic{};
  // The recording's bytes, hashed.
  std::uint64_t recordingHash = 0;
  double sampleRate = 0;
  std::uint64_t channelCount = 0;
  std::uint64_t frameCount = 0;
  // The frames' bytes, hashed: a file damaged anywhere is not read.
  std::uint64_t framesHash = 0;
  std::array<std::uint64_t, 2> reserved{};
};
static_assert(sizeof(Header) == 64, "the frames start on a cache line");

// The last character is the layout's version: 2, of 16-bit frames; an entry of another version is made again.
inline constexpr std::array<char, 8> magic = {'Z', 'M', 'T', 'R', 'P', 'C', 'M', '2'};
// One channel's sample of one frame.
using Sample = std::int16_t;

// A 64-bit hash of the bytes, fast enough to check tens of megabytes in milliseconds; not cryptographic.
std::uint64_t hash(std::span<const std::byte> bytes);

// Writes the buffer's frames (quantized where they are floats, PCM16) to `file` under a temporary name first, so that a
// reader sees a whole file or none. Throws std::filesystem::filesystem_error when it cannot.
void write(const std::filesystem::path& file, const PCMBuffer& buffer, std::uint64_t recordingHash);

} // namespace DecodedSampleFile

} // namespace zemtrio
