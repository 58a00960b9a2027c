#pragma once

#include "platform/audio/PCMBuffer.h"

#include <cstdint>

namespace zemtrio {

// 16-bit storage of float audio: a sample q stands for q / 32768, so -1 is held exactly and a float is quantized
// to the nearest step, clipped to the range rather than wrapped (full scale stays full scale).
namespace PCM16 {

inline constexpr float scale = 1.0F / 32768.0F;

// The nearest 16-bit step (halves away from zero), clipped to -32768 ... 32767; 0 for a value that is no number.
// Written without branches, and inline, so that loops over it vectorise.
inline std::int16_t quantized(float sample) noexcept {
  const float scaled = sample * 32768.0F;
  const float rounded = scaled + (scaled < 0 ? -0.5F : 0.5F);
  const float inRange = rounded > -32768.0F ? rounded : -32768.0F;
  const float clipped = rounded >= 32767.0F ? 32767.0F : (rounded == rounded ? inRange : 0.0F);
  return static_cast<std::int16_t>(static_cast<std::int32_t>(clipped));
}
// What a 16-bit sample stands for; exact, since the scale is a power of two.
constexpr float value(std::int16_t sample) noexcept { return static_cast<float>(sample) * scale; }

// The buffer's frames in 16-bit storage (a 16-bit buffer is copied as it is), with no spare capacity.
PCMBuffer quantized(const PCMBuffer& buffer);

} // namespace PCM16

} // namespace zemtrio
