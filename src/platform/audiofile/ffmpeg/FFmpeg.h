#pragma once

// The FFmpeg libraries as the audio file code uses them: owning pointers and errors. Internal to the FFmpeg module.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "platform/runtime/PlatformError.h"

#include <filesystem>
#include <memory>
#include <string>

namespace zemtrio {

namespace FFmpeg {

struct InputCloser {
  void operator()(AVFormatContext* context) const noexcept { avformat_close_input(&context); }
};
struct OutputCloser {
  void operator()(AVFormatContext* context) const noexcept {
    avio_closep(&context->pb);
    avformat_free_context(context);
  }
};
struct CodecCloser {
  void operator()(AVCodecContext* context) const noexcept { avcodec_free_context(&context); }
};
struct FrameFree {
  void operator()(AVFrame* frame) const noexcept { av_frame_free(&frame); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const noexcept { av_packet_free(&packet); }
};
struct ResamplerFree {
  void operator()(SwrContext* context) const noexcept { swr_free(&context); }
};

using Input = std::unique_ptr<AVFormatContext, InputCloser>;
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;
using Codec = std::unique_ptr<AVCodecContext, CodecCloser>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using Resampler = std::unique_ptr<SwrContext, ResamplerFree>;

// An audio file error: `action` ("Could not open the audio file “x”") and FFmpeg's reason for `code`.
PlatformError error(int code, const std::string& action);
// Throws error(result, action) when `result` is an FFmpeg error code.
void check(int result, const std::string& action);
// FFmpeg logs to stderr by default; the system writes no log, and every failure reaches the caller as a
// PlatformError instead. Safe to call from any thread, any number of times.
void silenceLog();

} // namespace FFmpeg

} // namespace zemtrio
