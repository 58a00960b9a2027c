#pragma once

#include "platform/audio/PCMBuffer.h"

namespace zemtrio {

// Whole buffers converted to another rate with libswresample. Internal to the FFmpeg module.
namespace FFmpegBufferResampling {

// What AudioFileCodecs::resampled promises.
PCMBuffer resampled(const PCMBuffer& buffer, double sampleRate);

} // namespace FFmpegBufferResampling

} // namespace zemtrio
