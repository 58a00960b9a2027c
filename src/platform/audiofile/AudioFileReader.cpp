/*
 * Forwards each call to the decoding object that the loaded codecs open for the path, and builds
 * readAll() from those same forwarded calls.
 */
#include "platform/audiofile/AudioFileReader.h"

#include "platform/audiofile/AudioFileCodecs.h"

namespace zemtrio {

AudioFileReader::AudioFileReader(const std::filesystem::path& path)
    : decoding_(AudioFileCodecs::loaded().openForReading(path)) {}
AudioFileReader::~AudioFileReader() = default;
// A moved-from reader has a null decoding_, so it may only be destroyed or assigned to.
AudioFileReader::AudioFileReader(AudioFileReader&&) noexcept = default;
AudioFileReader& AudioFileReader::operator=(AudioFileReader&&) noexcept = default;

std::int64_t AudioFileReader::length() const noexcept { return decoding_->length(); }
const AudioFormat& AudioFileReader::processingFormat() const noexcept { return decoding_->processingFormat(); }
std::int64_t AudioFileReader::framePosition() const noexcept { return decoding_->framePosition(); }
void AudioFileReader::setFramePosition(std::int64_t frame) { decoding_->setFramePosition(frame); }

std::size_t AudioFileReader::read(PCMBuffer& buffer, std::size_t frameCount) {
  return decoding_->read(buffer, frameCount);
}

PCMBuffer AudioFileReader::readAll() {
  // Earlier reads may have moved the position, and read() delivers only the frames left from
  // there.
  setFramePosition(0);
  PCMBuffer buffer(processingFormat(), static_cast<std::size_t>(length()));
  read(buffer, buffer.frameCapacity());
  return buffer;
}

} // namespace zemtrio
