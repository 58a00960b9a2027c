#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zemtrio {

// The inner loops of ProgressionPCMRenderer: one voice's frames, already scaled by gain × envelope in `levels`,
// added into the output channels. sources[c] is the sample channel that feeds outputs[c]: floats, or 16-bit samples
// each read as the float it stands for (PCM16), which mix exactly as those floats would. Both run on the
// rendering thread, allocate nothing and never throw.
namespace VoiceMixing {

// outputs[c][t] += levels[t] × sources[c][first + t] for t < count: a sample played at its own rate.
void addStraight(std::span<const float* const> sources, std::span<float* const> outputs, std::size_t first,
                 const float* levels, std::size_t count) noexcept;
void addStraight(std::span<const std::int16_t* const> sources, std::span<float* const> outputs, std::size_t first,
                 const float* levels, std::size_t count) noexcept;

// outputs[c][t] += levels[t] × (s[i] + (s[i2] − s[i]) × (p − i)) for t < count, where s = sources[c], the
// position p = rate × (first + t) is taken in double, i = ⌊p⌋ and i2 = min(i + 1, frames − 1). Every p must
// lie below `frames`.
// Eight frames at a time where the machine has AVX2 (checked once, at start), else four.
void addResampled(std::span<const float* const> sources, std::span<float* const> outputs, std::size_t frames,
                  double rate, std::int64_t first, const float* levels, std::size_t count) noexcept;
void addResampled(std::span<const std::int16_t* const> sources, std::span<float* const> outputs, std::size_t frames,
                  double rate, std::int64_t first, const float* levels, std::size_t count) noexcept;
// The same, four frames at a time on any machine.
void addResampledFourWide(std::span<const float* const> sources, std::span<float* const> outputs, std::size_t frames,
                          double rate, std::int64_t first, const float* levels, std::size_t count) noexcept;

} // namespace VoiceMixing

} // namespace zemtrio
