#include "platform/audiofile/AudioFileWriter.h"

#include "platform/audiofile/FFmpeg.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zemtrio {

namespace {

struct Settings {
  const char* muxer;
  AVCodecID codec;
  std::int64_t bitRate;
};

Settings settings(AudioFileType type) {
  switch (type) {
  case AudioFileType::caf:
    return {"caf", AV_CODEC_ID_PCM_F32LE, 0};
  case AudioFileType::wav:
    return {"wav", AV_CODEC_ID_PCM_F32LE, 0};
  case AudioFileType::m4a:
    return {"ipod", AV_CODEC_ID_AAC, 256'000};
  }
  throw std::invalid_argument("Unknown audio file type");
}

// PCM encoders take any number of frames; this many at a time keeps the staging frame small.
constexpr int pcmFrameSize = 4096;

} // namespace

struct AudioFileWriter::Encoder {
  std::string action;
  AudioFormat format;
  FFmpeg::Output output;
  AVStream* stream = nullptr;
  FFmpeg::Codec codec;
  FFmpeg::Frame frame{av_frame_alloc()};
  FFmpeg::Packet packet{av_packet_alloc()};
  int frameSize = 0;
  int filled = 0;           // frames waiting in `frame`
  std::int64_t written = 0; // frames handed to the encoder
  bool closed = false;

  Encoder(const std::filesystem::path& path, AudioFileType type, const AudioFormat& audioFormat);
  void openCodec(const Settings& settings, int sampleRate);
  void openFile(const std::filesystem::path& path, AudioFileType type, int sampleRate);
  void stage(const PCMBuffer& buffer, std::size_t offset, int count);
  void encode(const AVFrame* pending);
  void close();
};

AudioFileWriter::Encoder::Encoder(const std::filesystem::path& path, AudioFileType type, const AudioFormat& audioFormat)
    : action("Could not write the audio file " + FFmpeg::quotedName(path)), format(audioFormat) {
  FFmpeg::silenceLog();
  // A whole number of frames per second that FFmpeg's int fields hold, and a channel count a layout can name.
  const double rate = format.sampleRate;
  if (!(rate >= 1 && rate <= 768'000 && rate == std::floor(rate)) || format.channelCount < 1 ||
      format.channelCount > 64)
    throw FFmpeg::error(AVERROR(EINVAL), action);
  const Settings chosen = settings(type);
  AVFormatContext* context = nullptr;
  FFmpeg::check(avformat_alloc_output_context2(&context, nullptr, chosen.muxer, path.c_str()), action);
  output.reset(context);
  openCodec(chosen, static_cast<int>(rate));
  openFile(path, type, static_cast<int>(rate));
}

void AudioFileWriter::Encoder::openCodec(const Settings& chosen, int sampleRate) {
  const AVCodec* encoder = avcodec_find_encoder(chosen.codec);
  if (!encoder) throw FFmpeg::error(AVERROR_ENCODER_NOT_FOUND, action);
  codec.reset(avcodec_alloc_context3(encoder));
  codec->sample_fmt = encoder->sample_fmts[0];
  codec->sample_rate = sampleRate;
  av_channel_layout_default(&codec->ch_layout, static_cast<int>(format.channelCount));
  codec->bit_rate = chosen.bitRate;
  codec->time_base = AVRational{1, sampleRate};
  if (output->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  FFmpeg::check(avcodec_open2(codec.get(), encoder, nullptr), action);

  frameSize = codec->frame_size > 0 ? codec->frame_size : pcmFrameSize;
  frame->nb_samples = frameSize;
  frame->format = codec->sample_fmt;
  frame->sample_rate = sampleRate;
  FFmpeg::check(av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout), action);
  FFmpeg::check(av_frame_get_buffer(frame.get(), 0), action);
}

// The stream's parameters carry the encoder's priming (initial_padding), which the MP4 muxer turns into an
// edit list. The movie time scale must be the sample rate for that list to give the length to the frame.
void AudioFileWriter::Encoder::openFile(const std::filesystem::path& path, AudioFileType type, int sampleRate) {
  stream = avformat_new_stream(output.get(), nullptr);
  if (!stream) throw FFmpeg::error(AVERROR(ENOMEM), action);
  FFmpeg::check(avcodec_parameters_from_context(stream->codecpar, codec.get()), action);
  stream->time_base = codec->time_base;
  if (type == AudioFileType::m4a)
    FFmpeg::check(av_opt_set_int(output->priv_data, "movie_timescale", sampleRate, 0), action);
  FFmpeg::check(avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE), action);
  FFmpeg::check(avformat_write_header(output.get(), nullptr), action);
}

// Copies `count` frames from `buffer` at `offset` behind those already waiting in `frame`.
void AudioFileWriter::Encoder::stage(const PCMBuffer& buffer, std::size_t offset, int count) {
  const auto from = static_cast<std::ptrdiff_t>(offset);
  if (av_sample_fmt_is_planar(codec->sample_fmt)) {
    for (std::size_t c = 0; c < format.channelCount; ++c)
      std::copy_n(buffer.channel(c).begin() + from, count, reinterpret_cast<float*>(frame->extended_data[c]) + filled);
    return;
  }
  float* interleaved =
      reinterpret_cast<float*>(frame->data[0]) + static_cast<std::size_t>(filled) * format.channelCount;
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
    for (std::size_t c = 0; c < format.channelCount; ++c) *interleaved++ = buffer.channel(c)[offset + i];
}

// Sends `pending` (nullptr: the end) and writes every packet the encoder has ready.
void AudioFileWriter::Encoder::encode(const AVFrame* pending) {
  FFmpeg::check(avcodec_send_frame(codec.get(), pending), action);
  while (true) {
    const int received = avcodec_receive_packet(codec.get(), packet.get());
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
    FFmpeg::check(received, action);
    av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    FFmpeg::check(av_interleaved_write_frame(output.get(), packet.get()), action);
  }
}

void AudioFileWriter::Encoder::close() {
  if (closed) return;
  closed = true;
  if (filled > 0) {
    frame->nb_samples = filled;
    frame->pts = written;
    encode(frame.get());
  }
  encode(nullptr);
  FFmpeg::check(av_write_trailer(output.get()), action);
  FFmpeg::check(avio_closep(&output->pb), action);
}

AudioFileWriter::AudioFileWriter(const std::filesystem::path& path, AudioFileType type, const AudioFormat& format)
    : encoder_(std::make_unique<Encoder>(path, type, format)) {}

AudioFileWriter::~AudioFileWriter() {
  if (!encoder_) return;
  try {
    encoder_->close();
  } catch (const PlatformError&) {
    // Nobody is left to tell; an explicit close() reports it.
  }
}

AudioFileWriter::AudioFileWriter(AudioFileWriter&&) noexcept = default;
AudioFileWriter& AudioFileWriter::operator=(AudioFileWriter&&) noexcept = default;

void AudioFileWriter::write(const PCMBuffer& buffer) {
  Encoder& e = *encoder_;
  if (buffer.format() != e.format) throw std::invalid_argument("The buffer is not in the writer's format");
  if (e.closed) throw FFmpeg::error(AVERROR(EINVAL), e.action);
  std::size_t offset = 0;
  while (offset < buffer.frameLength()) {
    // The encoder may still hold the last frame's samples.
    if (e.filled == 0) FFmpeg::check(av_frame_make_writable(e.frame.get()), e.action);
    const int count = static_cast<int>(
        std::min<std::size_t>(static_cast<std::size_t>(e.frameSize - e.filled), buffer.frameLength() - offset));
    e.stage(buffer, offset, count);
    e.filled += count;
    offset += static_cast<std::size_t>(count);
    if (e.filled == e.frameSize) {
      e.frame->pts = e.written;
      e.encode(e.frame.get());
      e.written += e.filled;
      e.filled = 0;
    }
  }
}

void AudioFileWriter::close() { encoder_->close(); }

} // namespace zemtrio
