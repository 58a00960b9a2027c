/*
 * Turns float buffers into a 16-bit WAVE file. The constructor refuses unsuitable formats, opens
 * the file and writes a header for zero data bytes. write() then quantizes one channel at a time
 * into steps_, interleaves the bytes in staging_ and appends them, adding to dataBytes_. close()
 * must come last, since it writes the header again with the final sizes.
 */
#include "sampler/PCM16WaveWriter.h"

#include "platform/audio/PCM16.h"
#include "platform/runtime/PlatformError.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace zemtrio {

namespace {

// 12 bytes up to "WAVE", 24 of the fmt chunk and 8 that open the data chunk. writeHeader() must
// put out exactly this many, or its second run in close() would not fit over the first.
constexpr std::uint64_t headerBytes = 44;
constexpr std::uint64_t largestRiff = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t bytesPerSample = 2;

void putLittleEndian(std::vector<char>& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void putText(std::vector<char>& bytes, const char* text) { bytes.insert(bytes.end(), text, text + 4); }

} // namespace

PCM16WaveWriter::PCM16WaveWriter(const std::filesystem::path& path, const AudioFormat& format)
    : path_(path), format_(format) {
  const double rate = format.sampleRate;
  // The negated test also refuses NaN, which fails both range comparisons. The limits keep the
  // byte rate within 32 bits: 768000 × 128 is 98304000.
  if (!(rate >= 1 && rate <= 768'000 && rate == std::floor(rate)) || format.channelCount < 1 ||
      format.channelCount > 64)
    throw PlatformError(PlatformError::audioFileDomain, -EINVAL,
                        "Could not write the audio file “" + path.filename().string() + "”: unsupported format.");
  file_.open(path, std::ios::binary | std::ios::trunc);
  // A failed open is reported from here, when check() finds the stream bad.
  writeHeader();
}

void PCM16WaveWriter::write(const PCMBuffer& buffer) {
  const std::size_t frames = buffer.frameLength();
  const std::size_t channels = format_.channelCount;
  // Tested before anything is written, so a refused buffer leaves the file and dataBytes_ as they
  // were.
  if (headerBytes + dataBytes_ + frames * channels * bytesPerSample > largestRiff) fail(EFBIG);
  staging_.resize(frames * channels * bytesPerSample);
  steps_.resize(frames);
  for (std::size_t c = 0; c < channels; ++c) {
    const float* samples = buffer.channel(c).data();
    for (std::size_t i = 0; i < frames; ++i) steps_[i] = PCM16::quantized(samples[i]); // vectorises
    // In stereo, channel 1 starts at byte 2 and moves on 4 bytes a frame.
    char* at = staging_.data() + c * bytesPerSample;
    for (std::size_t i = 0; i < frames; ++i, at += channels * bytesPerSample) {
      // Unsigned, so that the shift brings in zeros: -2 becomes 0xFFFE and is stored as FE FF.
      const auto value = static_cast<std::uint16_t>(steps_[i]);
      at[0] = static_cast<char>(value & 0xFF);
      at[1] = static_cast<char>(value >> 8);
    }
  }
  file_.write(staging_.data(), static_cast<std::streamsize>(staging_.size()));
  dataBytes_ += staging_.size();
  check();
}

void PCM16WaveWriter::close() {
  file_.seekp(0);
  writeHeader();
  // Closing flushes what the stream still holds, so a full disk may show only now; hence the check
  // afterwards.
  file_.close();
  check();
}

// The sizes are those written so far: placeholders until close() writes the header again.
void PCM16WaveWriter::writeHeader() {
  const auto channels = static_cast<std::uint32_t>(format_.channelCount);
  const auto rate = static_cast<std::uint32_t>(format_.sampleRate);
  const auto blockAlign = static_cast<std::uint32_t>(channels * bytesPerSample);
  std::vector<char> header;
  putText(header, "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 100 stereo frames are 400 data bytes and give
  // 436.
  putLittleEndian(header, static_cast<std::uint32_t>(headerBytes - 8 + dataBytes_), 4);
  putText(header, "WAVE");
  putText(header, "fmt ");
  putLittleEndian(header, 16, 4);
  putLittleEndian(header, 1, 2); // integer PCM
  putLittleEndian(header, channels, 2);
  putLittleEndian(header, rate, 4);
  putLittleEndian(header, rate * blockAlign, 4);
  putLittleEndian(header, blockAlign, 2);
  putLittleEndian(header, 8 * bytesPerSample, 2);
  putText(header, "data");
  putLittleEndian(header, static_cast<std::uint32_t>(dataBytes_), 4);
  file_.write(header.data(), static_cast<std::streamsize>(header.size()));
  check();
}

void PCM16WaveWriter::check() const {
  if (!file_.good()) fail(errno != 0 ? errno : EIO);
}

void PCM16WaveWriter::fail(int code) const {
  throw PlatformError(PlatformError::audioFileDomain, -code,
                      "Could not write the audio file “" + path_.filename().string() + "”: " + std::strerror(code) +
                          ".");
}

} // namespace zemtrio
