#include "platform/audiofile/ffmpeg/FFmpegBufferResampling.h"

#include "platform/audiofile/AudioFileCodecs.h"
#include "platform/audiofile/AudioFileErrorCode.h"
#include "platform/audiofile/ffmpeg/FFmpeg.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace zemtrio {

namespace {

constexpr int highestChannelCount = 64;
constexpr std::size_t blockFrames = 4096;
const std::string action = "Could not convert the audio to another sample rate";

FFmpeg::Resampler makeResampler(int channels, int from, int to) {
  AVChannelLayout layout;
  av_channel_layout_default(&layout, channels);
  SwrContext* context = nullptr;
  const int made =
      swr_alloc_set_opts2(&context, &layout, AV_SAMPLE_FMT_FLTP, to, &layout, AV_SAMPLE_FMT_FLTP, from, 0, nullptr);
  av_channel_layout_uninit(&layout);
  FFmpeg::Resampler resampler(context);
  FFmpeg::check(made, action);
  FFmpeg::check(swr_init(resampler.get()), action);
  return resampler;
}

template <typename Sample> std::vector<Sample*> channelPointers(auto& buffer, std::size_t offset) {
  std::vector<Sample*> pointers;
  for (std::size_t c = 0; c < buffer.format().channelCount; ++c)
    pointers.push_back(reinterpret_cast<Sample*>(buffer.channel(c).data() + offset));
  return pointers;
}

} // namespace

namespace FFmpegBufferResampling {

// The buffer goes in a block at a time and the resampler is then drained: its filter's delay is its own affair,
// and the first frame out is at the time of the first frame in. The end is cut or padded with silence to the
// buffer's duration at the new rate. swr_convert prepares room for as many frames as it is offered, so each call
// is offered what its block can give, no more.
PCMBuffer resampled(const PCMBuffer& buffer, double sampleRate) {
  const AudioFormat& format = buffer.format();
  const std::size_t frames = buffer.frameLength();
  const auto channels = static_cast<int>(format.channelCount);
  if (!AudioFileCodecs::canResample(format.sampleRate) || !AudioFileCodecs::canResample(sampleRate) || channels < 1 ||
      channels > highestChannelCount || frames > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2))
    throw FFmpeg::error(AudioFileErrorCode::invalidData, action);
  if (frames == 0) return PCMBuffer({sampleRate, format.channelCount}, 0);
  const auto from = static_cast<int>(format.sampleRate);
  const auto to = static_cast<int>(sampleRate);
  const auto length =
      static_cast<std::size_t>(av_rescale_rnd(static_cast<std::int64_t>(frames), to, from, AV_ROUND_NEAR_INF));
  FFmpeg::Resampler resampler = makeResampler(channels, from, to);

  const int bound = swr_get_out_samples(resampler.get(), static_cast<int>(frames));
  FFmpeg::check(bound, action);
  PCMBuffer result({sampleRate, format.channelCount}, std::max(length, static_cast<std::size_t>(bound)));
  result.setFrameLength(result.frameCapacity());
  std::size_t written = 0;
  // Blocks of input, then nothing (the drain) until the resampler gives no more or the room is full.
  for (std::size_t read = 0; written < result.frameCapacity();) {
    const std::size_t block = std::min(blockFrames, frames - read);
    const int offered = std::min(swr_get_out_samples(resampler.get(), static_cast<int>(block)),
                                 static_cast<int>(result.frameCapacity() - written));
    std::vector<const std::uint8_t*> in = channelPointers<const std::uint8_t>(buffer, read);
    const int converted = swr_convert(resampler.get(), channelPointers<std::uint8_t>(result, written).data(), offered,
                                      block > 0 ? in.data() : nullptr, static_cast<int>(block));
    FFmpeg::check(converted, action);
    written += static_cast<std::size_t>(converted);
    read += block;
    if (block == 0 && converted == 0) break;
  }
  result.setFrameLength(length);
  return result;
}

} // namespace FFmpegBufferResampling

} // namespace zemtrio
