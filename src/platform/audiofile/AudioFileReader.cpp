#include "platform/audiofile/AudioFileReader.h"

#include "platform/audiofile/FFmpeg.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace zemtrio {

namespace {

// Compressed audio decodes each frame by overlapping it with the one before, so a seek starts decoding this
// many frames early and drops them.
constexpr std::int64_t compressedSeekPreroll = 4096;

bool described(const AVStream* stream) {
  const AVCodecParameters* parameters = stream->codecpar;
  return parameters->codec_id != AV_CODEC_ID_NONE && parameters->sample_rate > 0 &&
         parameters->ch_layout.nb_channels > 0 && stream->duration != AV_NOPTS_VALUE;
}

} // namespace

struct AudioFileReader::Decoder {
  std::string name;
  FFmpeg::Input input;
  AVStream* stream = nullptr;
  FFmpeg::Codec codec;
  FFmpeg::Resampler converter;
  FFmpeg::Packet packet{av_packet_alloc()};
  FFmpeg::Frame frame{av_frame_alloc()};
  AudioFormat format;
  std::int64_t length = 0;
  std::int64_t seekPreroll = 0;

  std::int64_t position = 0;     // the next frame read() delivers
  PCMBuffer decoded{{}, 0};      // the last decoded frame, converted
  std::int64_t decodedStart = 0; // the file frame of decoded's first sample
  std::size_t decodedOffset = 0; // decoded's first sample not yet delivered
  bool flushing = false;         // the demuxer is at its end and the decoder is being drained
  std::vector<std::uint8_t*> channelPointers;

  explicit Decoder(const std::filesystem::path& path);
  // Throws when `result` is an FFmpeg error: "Could not <doing> the audio file “name”: reason."
  void check(int result, const char* doing) const;
  void openInput(const std::filesystem::path& path);
  void openCodec();
  std::int64_t frames(std::int64_t timestamp) const;
  bool decodeNextFrame();
  void keepFrame();
  std::size_t pendingFrames() const { return decoded.frameLength() - decodedOffset; }
  void seek(std::int64_t target);
};

AudioFileReader::Decoder::Decoder(const std::filesystem::path& path) : name(FFmpeg::quotedName(path)) {
  FFmpeg::silenceLog();
  openInput(path);
  openCodec();
  format = {static_cast<double>(codec->sample_rate), static_cast<std::size_t>(codec->ch_layout.nb_channels)};
  if (stream->duration == AV_NOPTS_VALUE) check(AVERROR_INVALIDDATA, "find the length of");
  length = std::max<std::int64_t>(frames(stream->duration), 0);
  if (av_get_exact_bits_per_sample(codec->codec_id) == 0) seekPreroll = compressedSeekPreroll;
}

void AudioFileReader::Decoder::check(int result, const char* doing) const {
  if (result < 0) throw FFmpeg::error(result, std::string("Could not ") + doing + " the audio file " + name);
}

void AudioFileReader::Decoder::openInput(const std::filesystem::path& path) {
  AVFormatContext* context = nullptr;
  check(avformat_open_input(&context, path.c_str(), nullptr, nullptr), "open");
  input.reset(context);
  // Probing reads and decodes packets; skip it when the header describes the audio and its length, as an
  // m4a's does. That halves the cost of opening a piano sample.
  int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (index < 0 || !described(input->streams[index])) {
    check(avformat_find_stream_info(input.get(), nullptr), "open");
    index = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  }
  check(index, "open");
  stream = input->streams[index];
}

void AudioFileReader::Decoder::openCodec() {
  const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!decoder) check(AVERROR_DECODER_NOT_FOUND, "decode");
  codec.reset(avcodec_alloc_context3(decoder));
  check(avcodec_parameters_to_context(codec.get(), stream->codecpar), "decode");
  // Lets the decoder move time stamps past the priming it drops.
  codec->pkt_timebase = stream->time_base;
  check(avcodec_open2(codec.get(), decoder, nullptr), "decode");
  if (codec->sample_rate <= 0 || codec->ch_layout.nb_channels <= 0) check(AVERROR_INVALIDDATA, "decode");
}

// A time stamp of the stream as a frame index.
std::int64_t AudioFileReader::Decoder::frames(std::int64_t timestamp) const {
  return av_rescale_q(timestamp, stream->time_base, AVRational{1, codec->sample_rate});
}

// Decodes the next frame into `decoded`; false once the decoder is drained.
bool AudioFileReader::Decoder::decodeNextFrame() {
  while (true) {
    const int received = avcodec_receive_frame(codec.get(), frame.get());
    if (received == 0) {
      keepFrame();
      return true;
    }
    if (received == AVERROR_EOF) return false;
    if (received != AVERROR(EAGAIN)) check(received, "decode");
    const int read = av_read_frame(input.get(), packet.get());
    if (read == AVERROR_EOF && !flushing) {
      flushing = true;
      check(avcodec_send_packet(codec.get(), nullptr), "decode");
      continue;
    }
    check(read, "read");
    if (packet->stream_index == stream->index) {
      const int sent = avcodec_send_packet(codec.get(), packet.get());
      av_packet_unref(packet.get());
      check(sent, "decode");
    } else {
      av_packet_unref(packet.get());
    }
  }
}

// Converts the decoded frame to float channels. Its time stamp places it in the file: after a seek the first
// frames begin before `position`, and their early part is skipped.
void AudioFileReader::Decoder::keepFrame() {
  if (frame->ch_layout.nb_channels != static_cast<int>(format.channelCount) || frame->sample_rate != codec->sample_rate)
    check(AVERROR_INVALIDDATA, "convert");
  if (!converter) {
    SwrContext* context = nullptr;
    check(swr_alloc_set_opts2(&context, &frame->ch_layout, AV_SAMPLE_FMT_FLTP, frame->sample_rate, &frame->ch_layout,
                              static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr),
          "convert");
    converter.reset(context);
    check(swr_init(converter.get()), "convert");
  }
  const std::int64_t previousEnd = decodedStart + static_cast<std::int64_t>(decoded.frameLength());
  const auto count = static_cast<std::size_t>(frame->nb_samples);
  if (decoded.frameCapacity() < count) decoded = PCMBuffer(format, count);
  decoded.setFrameLength(count);
  channelPointers.resize(format.channelCount);
  for (std::size_t c = 0; c < format.channelCount; ++c)
    channelPointers[c] = reinterpret_cast<std::uint8_t*>(decoded.channel(c).data());
  const int converted = swr_convert(converter.get(), channelPointers.data(), frame->nb_samples,
                                    const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
  check(converted, "convert");
  decoded.setFrameLength(static_cast<std::size_t>(converted));

  decodedStart = frame->pts == AV_NOPTS_VALUE ? previousEnd : frames(frame->pts);
  decodedOffset = static_cast<std::size_t>(std::clamp<std::int64_t>(position - decodedStart, 0, converted));
  av_frame_unref(frame.get());
}

void AudioFileReader::Decoder::seek(std::int64_t target) {
  const std::int64_t timestamp =
      av_rescale_q(target - seekPreroll, AVRational{1, codec->sample_rate}, stream->time_base);
  check(avformat_seek_file(input.get(), stream->index, INT64_MIN, timestamp, timestamp, 0), "seek in");
  // A flushed AAC decoder keeps the last window shape and so decodes the file's first frames differently
  // from a new one; a new one makes every read of a frame give the same samples.
  openCodec();
  flushing = false;
  position = target;
  decoded.setFrameLength(0);
  decodedStart = target;
  decodedOffset = 0;
}

AudioFileReader::AudioFileReader(const std::filesystem::path& path) : decoder_(std::make_unique<Decoder>(path)) {}
AudioFileReader::~AudioFileReader() = default;
AudioFileReader::AudioFileReader(AudioFileReader&&) noexcept = default;
AudioFileReader& AudioFileReader::operator=(AudioFileReader&&) noexcept = default;

std::int64_t AudioFileReader::length() const noexcept { return decoder_->length; }
const AudioFormat& AudioFileReader::processingFormat() const noexcept { return decoder_->format; }
std::int64_t AudioFileReader::framePosition() const noexcept { return decoder_->position; }

void AudioFileReader::setFramePosition(std::int64_t frame) {
  const std::int64_t target = std::clamp<std::int64_t>(frame, 0, decoder_->length);
  if (target != decoder_->position) decoder_->seek(target);
}

std::size_t AudioFileReader::read(PCMBuffer& buffer, std::size_t frameCount) {
  Decoder& d = *decoder_;
  if (buffer.format() != d.format) throw std::invalid_argument("The buffer is not in the file's processing format");
  const std::size_t count =
      std::min({frameCount, buffer.frameCapacity(), static_cast<std::size_t>(d.length - d.position)});
  buffer.setFrameLength(count);
  std::size_t filled = 0;
  while (filled < count) {
    // The data ends before the length the file declares.
    if (d.pendingFrames() == 0 && !d.decodeNextFrame()) d.check(AVERROR_EOF, "read all of");
    const std::size_t take = std::min(d.pendingFrames(), count - filled);
    for (std::size_t c = 0; c < d.format.channelCount; ++c)
      std::copy_n(d.decoded.channel(c).begin() + static_cast<std::ptrdiff_t>(d.decodedOffset), take,
                  buffer.channel(c).begin() + static_cast<std::ptrdiff_t>(filled));
    d.decodedOffset += take;
    filled += take;
  }
  d.position += static_cast<std::int64_t>(count);
  return count;
}

PCMBuffer AudioFileReader::readAll() {
  setFramePosition(0);
  PCMBuffer buffer(decoder_->format, static_cast<std::size_t>(decoder_->length));
  read(buffer, buffer.frameCapacity());
  return buffer;
}

} // namespace zemtrio
