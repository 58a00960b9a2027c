/*
 * Hashes bytes and writes cache entries. The same hash serves two ends: callers identify a
 * recording by it, and write stores it over the frames so that a reader can detect damage. Frames
 * are first gathered into one block, which is hashed and written as it stands, so the stored hash
 * covers exactly the bytes behind the header.
 */
#include "sampler/DecodedSampleFile.h"

#include "platform/audio/PCM16.h"

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace zemtrio {

namespace DecodedSampleFile {

namespace {

constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15;

// The multiplier is odd, so the product modulo 2^64 keeps different states different; as it
// carries bits only upwards, the shift brings high ones back down.
std::uint64_t mix(std::uint64_t state, std::uint64_t word) {
  state = (state ^ word) * multiplier;
  return state ^ (state >> 29);
}

// Readers find channel c at c × frameCount samples, so the channels must follow one another
// without gaps.
std::vector<Sample> channelAfterChannel(const PCMBuffer& buffer) {
  const PCMBuffer sixteenBit = PCM16::quantized(buffer);
  std::vector<Sample> frames;
  frames.reserve(sixteenBit.frameLength() * sixteenBit.format().channelCount);
  for (std::size_t c = 0; c < sixteenBit.format().channelCount; ++c) {
    const std::span<const Sample> channel = sixteenBit.channel16(c);
    frames.insert(frames.end(), channel.begin(), channel.end());
  }
  return frames;
}

} // namespace

std::uint64_t hash(std::span<const std::byte> bytes) {
  // Four independent lanes, so that the multiplications overlap.
  std::array<std::uint64_t, 4> lanes = {1, 2, 3, 4};
  std::size_t at = 0;
  // Whole blocks of 32 bytes go through the lanes and the rest byte by byte: of 70 bytes, 64 take
  // two rounds and 6 are left for the last loop.
  for (; at + 32 <= bytes.size(); at += 32)
    for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes.data() + at + 8 * lane, sizeof word);
      lanes[lane] = mix(lanes[lane], word);
    }
  std::uint64_t result = mix(bytes.size(), lanes[0]);
  for (std::size_t lane = 1; lane < lanes.size(); ++lane) result = mix(result, lanes[lane]);
  for (; at < bytes.size(); ++at) result = mix(result, std::to_integer<std::uint64_t>(bytes[at]));
  return result;
}

void write(const std::filesystem::path& file, const PCMBuffer& buffer, std::uint64_t recordingHash) {
  const std::vector<Sample> frames = channelAfterChannel(buffer);
  // Members not set below keep their zero initializers, so `reserved` is written as zeros.
  Header header;
  header.magic = magic;
  header.recordingHash = recordingHash;
  header.sampleRate = buffer.format().sampleRate;
  header.channelCount = buffer.format().channelCount;
  header.frameCount = buffer.frameLength();
  header.framesHash = hash(std::as_bytes(std::span(frames)));
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about "." + std::string.
  std::string stagedName = ".";
  stagedName += file.filename().string();
  stagedName += '.';
  stagedName += std::to_string(std::random_device{}());
  stagedName += ".tmp";
  // Staged in the entry's own folder, because a rename cannot cross file systems.
  const std::filesystem::path staged = file.parent_path() / stagedName;
  std::ofstream out(staged, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(reinterpret_cast<const char*>(frames.data()), static_cast<std::streamsize>(frames.size() * sizeof(Sample)));
  // Closed before the stream is tested: buffered bytes may fail to reach the disk only now.
  out.close();
  std::error_code error;
  if (!out) error = std::make_error_code(std::errc::io_error);
  if (!error) std::filesystem::rename(staged, file, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(staged, ignored);
    throw std::filesystem::filesystem_error("cannot write", file, error);
  }
}

} // namespace DecodedSampleFile

} // namespace zemtrio
