#include "platform/audiofile/ffmpeg/FFmpegFileDecoder.h"
#include "platform/audiofile/QuotedFileName.h"

#include <algorithm>
#include <cstring>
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

// Ogg Opus counts the encoder's priming (the header's pre-skip, at 48 kHz as its decoder) in the stream's length;
// the decoder drops it.
std::int64_t primingCountedInLength(const AVCodecParameters& parameters) {
  constexpr int headSize = 19;
  if (parameters.codec_id != AV_CODEC_ID_OPUS || parameters.extradata_size < headSize ||
      std::memcmp(parameters.extradata, "OpusHead", 8) != 0)
    return 0;
  return parameters.extradata[10] | (parameters.extradata[11] << 8);
}

} // namespace

FFmpegFileDecoder::FFmpegFileDecoder(const std::filesystem::path& path) : name_(quotedFileName(path)) {
  FFmpeg::silenceLog();
  openInput(path);
  openCodec();
  format_ = {static_cast<double>(codec_->sample_rate), static_cast<std::size_t>(codec_->ch_layout.nb_channels)};
  if (stream_->duration == AV_NOPTS_VALUE) check(AVERROR_INVALIDDATA, "find the length of");
  length_ = std::max<std::int64_t>(frames(stream_->duration) - primingCountedInLength(*stream_->codecpar), 0);
  if (av_get_exact_bits_per_sample(codec_->codec_id) == 0) seekPreroll_ = compressedSeekPreroll;
}

void FFmpegFileDecoder::check(int result, const char* doing) const {
  if (result < 0) throw FFmpeg::error(result, std::string("Could not ") + doing + " the audio file " + name_);
}

void FFmpegFileDecoder::openInput(const std::filesystem::path& path) {
  AVFormatContext* context = nullptr;
  check(avformat_open_input(&context, path.c_str(), nullptr, nullptr), "open");
  input_.reset(context);
  // Probing reads and decodes packets; skip it when the header describes the audio and its length, as an
  // m4a's does. That halves the cost of opening a piano sample.
  int index = av_find_best_stream(input_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (index < 0 || !described(input_->streams[index])) {
    check(avformat_find_stream_info(input_.get(), nullptr), "open");
    index = av_find_best_stream(input_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  }
  check(index, "open");
  stream_ = input_->streams[index];
}

void FFmpegFileDecoder::openCodec() {
  const AVCodec* decoder = avcodec_find_decoder(stream_->codecpar->codec_id);
  if (!decoder) check(AVERROR_DECODER_NOT_FOUND, "decode");
  codec_.reset(avcodec_alloc_context3(decoder));
  check(avcodec_parameters_to_context(codec_.get(), stream_->codecpar), "decode");
  // Lets the decoder move time stamps past the priming it drops.
  codec_->pkt_timebase = stream_->time_base;
  check(avcodec_open2(codec_.get(), decoder, nullptr), "decode");
  if (codec_->sample_rate <= 0 || codec_->ch_layout.nb_channels <= 0) check(AVERROR_INVALIDDATA, "decode");
}

// A time stamp of the stream as a frame index.
std::int64_t FFmpegFileDecoder::frames(std::int64_t timestamp) const {
  return av_rescale_q(timestamp, stream_->time_base, AVRational{1, codec_->sample_rate});
}

// Decodes the next frame into `decoded`; false once the decoder is drained.
bool FFmpegFileDecoder::decodeNextFrame() {
  while (true) {
    const int received = avcodec_receive_frame(codec_.get(), frame_.get());
    if (received == 0) {
      keepFrame();
      return true;
    }
    if (received == AVERROR_EOF) return false;
    if (received != AVERROR(EAGAIN)) check(received, "decode");
    const int read = av_read_frame(input_.get(), packet_.get());
    if (read == AVERROR_EOF && !flushing_) {
      flushing_ = true;
      check(avcodec_send_packet(codec_.get(), nullptr), "decode");
      continue;
    }
    check(read, "read");
    if (packet_->stream_index == stream_->index) {
      const int sent = avcodec_send_packet(codec_.get(), packet_.get());
      av_packet_unref(packet_.get());
      check(sent, "decode");
    } else {
      av_packet_unref(packet_.get());
    }
  }
}

// Converts the decoded frame to float channels. Its time stamp places it in the file: after a seek the first
// frames begin before `position`, and their early part is skipped.
void FFmpegFileDecoder::keepFrame() {
  if (frame_->ch_layout.nb_channels != static_cast<int>(format_.channelCount) ||
      frame_->sample_rate != codec_->sample_rate)
    check(AVERROR_INVALIDDATA, "convert");
  if (!converter_) {
    SwrContext* context = nullptr;
    check(swr_alloc_set_opts2(&context, &frame_->ch_layout, AV_SAMPLE_FMT_FLTP, frame_->sample_rate, &frame_->ch_layout,
                              static_cast<AVSampleFormat>(frame_->format), frame_->sample_rate, 0, nullptr),
          "convert");
    converter_.reset(context);
    check(swr_init(converter_.get()), "convert");
  }
  const std::int64_t previousEnd = decodedStart_ + static_cast<std::int64_t>(decoded_.frameLength());
  const auto count = static_cast<std::size_t>(frame_->nb_samples);
  if (decoded_.frameCapacity() < count) decoded_ = PCMBuffer(format_, count);
  decoded_.setFrameLength(count);
  channelPointers_.resize(format_.channelCount);
  for (std::size_t c = 0; c < format_.channelCount; ++c)
    channelPointers_[c] = reinterpret_cast<std::uint8_t*>(decoded_.channel(c).data());
  const int converted = swr_convert(converter_.get(), channelPointers_.data(), frame_->nb_samples,
                                    const_cast<const std::uint8_t**>(frame_->extended_data), frame_->nb_samples);
  check(converted, "convert");
  decoded_.setFrameLength(static_cast<std::size_t>(converted));

  decodedStart_ = frame_->pts == AV_NOPTS_VALUE ? previousEnd : frames(frame_->pts);
  decodedOffset_ = static_cast<std::size_t>(std::clamp<std::int64_t>(position_ - decodedStart_, 0, converted));
  av_frame_unref(frame_.get());
}

void FFmpegFileDecoder::setFramePosition(std::int64_t frame) {
  const std::int64_t target = std::clamp<std::int64_t>(frame, 0, length_);
  if (target != position_) seek(target);
}

void FFmpegFileDecoder::seek(std::int64_t target) {
  const std::int64_t timestamp =
      av_rescale_q(target - seekPreroll_, AVRational{1, codec_->sample_rate}, stream_->time_base);
  check(avformat_seek_file(input_.get(), stream_->index, INT64_MIN, timestamp, timestamp, 0), "seek in");
  // A flushed AAC decoder keeps the last window shape and so decodes the file's first frames differently
  // from a new one; a new one makes every read of a frame give the same samples.
  openCodec();
  flushing_ = false;
  position_ = target;
  decoded_.setFrameLength(0);
  decodedStart_ = target;
  decodedOffset_ = 0;
}

std::size_t FFmpegFileDecoder::read(PCMBuffer& buffer, std::size_t frameCount) {
  if (buffer.format() != format_) throw std::invalid_argument("The buffer is not in the file's processing format");
  const std::size_t count =
      std::min({frameCount, buffer.frameCapacity(), static_cast<std::size_t>(length_ - position_)});
  buffer.setFrameLength(count);
  std::size_t filled = 0;
  while (filled < count) {
    // The data ends before the length the file declares.
    if (pendingFrames() == 0 && !decodeNextFrame()) check(AVERROR_EOF, "read all of");
    const std::size_t take = std::min(pendingFrames(), count - filled);
    for (std::size_t c = 0; c < format_.channelCount; ++c)
      std::copy_n(decoded_.channel(c).begin() + static_cast<std::ptrdiff_t>(decodedOffset_), take,
                  buffer.channel(c).begin() + static_cast<std::ptrdiff_t>(filled));
    decodedOffset_ += take;
    filled += take;
  }
  position_ += static_cast<std::int64_t>(count);
  return count;
}

} // namespace zemtrio
