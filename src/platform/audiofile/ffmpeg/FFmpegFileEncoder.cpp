#include "platform/audiofile/ffmpeg/FFmpegFileEncoder.h"
#include "platform/audiofile/QuotedFileName.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>

namespace zemtrio {

namespace {

// FFmpeg's own Opus encoder is experimental; libopus is the one to use.
const AVCodec* encoderFor(AVCodecID codecID) {
  return codecID == AV_CODEC_ID_OPUS ? avcodec_find_encoder_by_name("libopus") : avcodec_find_encoder(codecID);
}

// Float where the encoder takes it (nothing lost on the way), else its widest integers.
AVSampleFormat sampleFormatFor(const AVCodec& encoder) {
  for (const AVSampleFormat wanted : {AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S32P, AV_SAMPLE_FMT_S32,
                                      AV_SAMPLE_FMT_S16P, AV_SAMPLE_FMT_S16})
    for (const AVSampleFormat* offered = encoder.sample_fmts; offered && *offered != AV_SAMPLE_FMT_NONE; ++offered)
      if (*offered == wanted) return wanted;
  return AV_SAMPLE_FMT_NONE;
}

// A float sample as a full-scale integer, clipped.
template <typename Integer> Integer fullScale(float sample) {
  constexpr double scale = static_cast<double>(std::numeric_limits<Integer>::max()) + 1;
  const double scaled = std::round(static_cast<double>(sample) * scale);
  return static_cast<Integer>(std::clamp(scaled, static_cast<double>(std::numeric_limits<Integer>::min()),
                                         static_cast<double>(std::numeric_limits<Integer>::max())));
}

// Writes `from` every `stride` samples of `to`, converted.
template <typename Sample, typename Convert>
void store(std::span<const float> from, std::uint8_t* to, std::size_t first, std::size_t stride, Convert convert) {
  Sample* samples = reinterpret_cast<Sample*>(to) + first;
  for (std::size_t i = 0; i < from.size(); ++i) samples[i * stride] = convert(from[i]);
}

// PCM encoders take any number of frames; this many at a time keeps the staging frame small.
constexpr int pcmFrameSize = 4096;

} // namespace

FFmpegFileEncoder::Settings FFmpegFileEncoder::settings(AudioFileType type) {
  switch (type) {
  case AudioFileType::caf:
    return {"caf", AV_CODEC_ID_PCM_F32LE, 0, nullptr, 0};
  case AudioFileType::wav:
    return {"wav", AV_CODEC_ID_PCM_F32LE, 0, nullptr, 0};
  case AudioFileType::m4a:
    return {"ipod", AV_CODEC_ID_AAC, 256'000, "twoloop", 0};
  case AudioFileType::flac:
    return {"flac", AV_CODEC_ID_FLAC, 0, nullptr, 24};
  case AudioFileType::opus:
    return {"opus", AV_CODEC_ID_OPUS, 160'000, nullptr, 0};
  }
  throw std::invalid_argument("Unknown audio file type");
}

FFmpegFileEncoder::FFmpegFileEncoder(const std::filesystem::path& path, AudioFileType type,
                                     const AudioFormat& audioFormat)
    : action_("Could not write the audio file " + quotedFileName(path)), format_(audioFormat) {
  FFmpeg::silenceLog();
  // A whole number of frames per second that FFmpeg's int fields hold, and a channel count a layout can name.
  const double rate = format_.sampleRate;
  if (!(rate >= 1 && rate <= 768'000 && rate == std::floor(rate)) || format_.channelCount < 1 ||
      format_.channelCount > 64)
    throw FFmpeg::error(AVERROR(EINVAL), action_);
  const Settings chosen = settings(type);
  AVFormatContext* context = nullptr;
  FFmpeg::check(avformat_alloc_output_context2(&context, nullptr, chosen.muxer, path.c_str()), action_);
  output_.reset(context);
  openCodec(chosen, static_cast<int>(rate));
  openFile(path, type, static_cast<int>(rate));
}

void FFmpegFileEncoder::openCodec(const Settings& chosen, int sampleRate) {
  const AVCodec* encoder = encoderFor(chosen.codec);
  if (!encoder) throw FFmpeg::error(AVERROR_ENCODER_NOT_FOUND, action_);
  codec_.reset(avcodec_alloc_context3(encoder));
  codec_->sample_fmt = sampleFormatFor(*encoder);
  if (codec_->sample_fmt == AV_SAMPLE_FMT_NONE) throw FFmpeg::error(AVERROR_ENCODER_NOT_FOUND, action_);
  codec_->sample_rate = sampleRate;
  av_channel_layout_default(&codec_->ch_layout, static_cast<int>(format_.channelCount));
  codec_->bit_rate = chosen.bitRate;
  codec_->bits_per_raw_sample = chosen.bitsPerSample;
  codec_->time_base = AVRational{1, sampleRate};
  if (output_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (chosen.aacCoder) FFmpeg::check(av_opt_set(codec_->priv_data, "aac_coder", chosen.aacCoder, 0), action_);
  FFmpeg::check(avcodec_open2(codec_.get(), encoder, nullptr), action_);

  frameSize_ = codec_->frame_size > 0 ? codec_->frame_size : pcmFrameSize;
  frame_->nb_samples = frameSize_;
  frame_->format = codec_->sample_fmt;
  frame_->sample_rate = sampleRate;
  FFmpeg::check(av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout), action_);
  FFmpeg::check(av_frame_get_buffer(frame_.get(), 0), action_);
}

// The stream's parameters carry the encoder's priming (initial_padding), which the MP4 muxer turns into an
// edit list. The movie time scale must be the sample rate for that list to give the length to the frame.
void FFmpegFileEncoder::openFile(const std::filesystem::path& path, AudioFileType type, int sampleRate) {
  stream_ = avformat_new_stream(output_.get(), nullptr);
  if (!stream_) throw FFmpeg::error(AVERROR(ENOMEM), action_);
  FFmpeg::check(avcodec_parameters_from_context(stream_->codecpar, codec_.get()), action_);
  stream_->time_base = codec_->time_base;
  if (type == AudioFileType::m4a)
    FFmpeg::check(av_opt_set_int(output_->priv_data, "movie_timescale", sampleRate, 0), action_);
  FFmpeg::check(avio_open(&output_->pb, path.c_str(), AVIO_FLAG_WRITE), action_);
  FFmpeg::check(avformat_write_header(output_.get(), nullptr), action_);
}

// Copies `count` frames from `buffer` at `offset` behind those already waiting in `frame`, in the encoder's
// sample format.
void FFmpegFileEncoder::stage(const PCMBuffer& buffer, std::size_t offset, int count) {
  const bool planar = av_sample_fmt_is_planar(codec_->sample_fmt) != 0;
  const std::size_t channels = format_.channelCount;
  const auto waiting = static_cast<std::size_t>(filled_);
  for (std::size_t c = 0; c < channels; ++c) {
    const std::span<const float> from = buffer.channel(c).subspan(offset, static_cast<std::size_t>(count));
    std::uint8_t* to = planar ? frame_->extended_data[c] : frame_->data[0];
    const std::size_t first = planar ? waiting : waiting * channels + c;
    const std::size_t stride = planar ? 1 : channels;
    switch (av_get_packed_sample_fmt(codec_->sample_fmt)) {
    case AV_SAMPLE_FMT_S32:
      store<std::int32_t>(from, to, first, stride, fullScale<std::int32_t>);
      break;
    case AV_SAMPLE_FMT_S16:
      store<std::int16_t>(from, to, first, stride, fullScale<std::int16_t>);
      break;
    default:
      store<float>(from, to, first, stride, [](float sample) { return sample; });
    }
  }
}

// Sends `pending` (nullptr: the end) and writes every packet the encoder has ready.
void FFmpegFileEncoder::encode(const AVFrame* pending) {
  FFmpeg::check(avcodec_send_frame(codec_.get(), pending), action_);
  while (true) {
    const int received = avcodec_receive_packet(codec_.get(), packet_.get());
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
    FFmpeg::check(received, action_);
    av_packet_rescale_ts(packet_.get(), codec_->time_base, stream_->time_base);
    packet_->stream_index = stream_->index;
    FFmpeg::check(av_interleaved_write_frame(output_.get(), packet_.get()), action_);
  }
}

void FFmpegFileEncoder::close() {
  if (closed_) return;
  closed_ = true;
  if (filled_ > 0) {
    frame_->nb_samples = filled_;
    frame_->pts = written_;
    encode(frame_.get());
  }
  encode(nullptr);
  FFmpeg::check(av_write_trailer(output_.get()), action_);
  FFmpeg::check(avio_closep(&output_->pb), action_);
}

FFmpegFileEncoder::~FFmpegFileEncoder() {
  try {
    close();
  } catch (const PlatformError&) {
    // Nobody is left to tell; an explicit close() reports it.
  }
}

void FFmpegFileEncoder::write(const PCMBuffer& buffer) {
  if (buffer.format() != format_) throw std::invalid_argument("The buffer is not in the writer's format");
  if (closed_) throw FFmpeg::error(AVERROR(EINVAL), action_);
  std::size_t offset = 0;
  while (offset < buffer.frameLength()) {
    // The encoder may still hold the last frame's samples.
    if (filled_ == 0) FFmpeg::check(av_frame_make_writable(frame_.get()), action_);
    const int count = static_cast<int>(
        std::min<std::size_t>(static_cast<std::size_t>(frameSize_ - filled_), buffer.frameLength() - offset));
    stage(buffer, offset, count);
    filled_ += count;
    offset += static_cast<std::size_t>(count);
    if (filled_ == frameSize_) {
      frame_->pts = written_;
      encode(frame_.get());
      written_ += filled_;
      filled_ = 0;
    }
  }
}

} // namespace zemtrio
