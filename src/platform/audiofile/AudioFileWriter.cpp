/*
 * Hands every write and close to the encoding object that the loaded codecs open for the path.
 */
#include "platform/audiofile/AudioFileWriter.h"

#include "platform/audiofile/AudioFileCodecs.h"

namespace zemtrio {

AudioFileWriter::AudioFileWriter(const std::filesystem::path& path, AudioFileType type, const AudioFormat& format)
    : encoding_(AudioFileCodecs::loaded().openForWriting(path, type, format)) {}
AudioFileWriter::~AudioFileWriter() = default;
AudioFileWriter::AudioFileWriter(AudioFileWriter&&) noexcept = default;
// Assigning over a writer destroys its old encoding, which closes that file and drops any failure.
AudioFileWriter& AudioFileWriter::operator=(AudioFileWriter&&) noexcept = default;

void AudioFileWriter::write(const PCMBuffer& buffer) { encoding_->write(buffer); }
void AudioFileWriter::close() { encoding_->close(); }

} // namespace zemtrio
