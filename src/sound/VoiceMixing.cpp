#include "sound/VoiceMixing.h"

#include <algorithm>
#include <cstring>

namespace zemtrio {

namespace {

// Four frames at a time in GCC/Clang vector types: SSE2 on any x86-64, NEON on ARM, without intrinsics.
using Floats = float __attribute__((vector_size(16)));
using FloatPair = float __attribute__((vector_size(8)));
using Positions = double __attribute__((vector_size(32)));
using Indices = std::int32_t __attribute__((vector_size(16)));
constexpr std::size_t width = 4;

template <typename Vector> Vector load(const float* at) noexcept {
  Vector vector;
  std::memcpy(&vector, at, sizeof vector);
  return vector;
}

void store(float* at, Floats vector) noexcept { std::memcpy(at, &vector, sizeof vector); }

// The four samples at the indices (a) and the four after them (b), from four two-sample loads.
void gatherPairs(const float* samples, Indices index, Floats& a, Floats& b) noexcept {
  const Floats front =
      __builtin_shufflevector(load<FloatPair>(samples + index[0]), load<FloatPair>(samples + index[1]), 0, 1, 2, 3);
  const Floats back =
      __builtin_shufflevector(load<FloatPair>(samples + index[2]), load<FloatPair>(samples + index[3]), 0, 1, 2, 3);
  a = __builtin_shufflevector(front, back, 0, 2, 4, 6);
  b = __builtin_shufflevector(front, back, 1, 3, 5, 7);
}

// Two channels in one pass: the levels are read once and two sample streams are in flight, which makes a stereo
// voice markedly faster than two passes.
void addStraightPair(const float* __restrict left, const float* __restrict right, const float* __restrict levels,
                     std::size_t count, float* __restrict outLeft, float* __restrict outRight) noexcept {
  for (std::size_t t = 0; t < count; ++t) {
    outLeft[t] += levels[t] * left[t];
    outRight[t] += levels[t] * right[t];
  }
}

void addStraightOne(const float* __restrict source, const float* __restrict levels, std::size_t count,
                    float* __restrict out) noexcept {
  for (std::size_t t = 0; t < count; ++t) out[t] += levels[t] * source[t];
}

} // namespace

namespace VoiceMixing {

void addStraight(std::span<const float* const> sources, std::span<float* const> outputs, std::size_t first,
                 const float* levels, std::size_t count) noexcept {
  std::size_t c = 0;
  for (; c + 1 < outputs.size(); c += 2)
    addStraightPair(sources[c] + first, sources[c + 1] + first, levels, count, outputs[c], outputs[c + 1]);
  if (c < outputs.size()) addStraightOne(sources[c] + first, levels, count, outputs[c]);
}

// Positions are taken relative to the sample frame under the first one, so that the vector lanes hold small
// indices; the frames whose i + 1 is still inside the sample go four at a time, the rest (the clamp at the last
// sample frame) one at a time. The position and the weights of a frame serve every channel.
void addResampled(std::span<const float* const> sources, std::span<float* const> outputs, std::size_t frames,
                  double rate, std::int64_t first, const float* levels, std::size_t count) noexcept {
  const double anchor = rate * static_cast<double>(first);
  const auto base = static_cast<std::size_t>(anchor);
  const double offset = anchor - static_cast<double>(base);
  const std::size_t last = frames - 1;
  const auto position = [&](std::size_t t) { return offset + rate * static_cast<double>(t); };
  std::size_t paired = count;
  while (paired > 0 && base + static_cast<std::size_t>(position(paired - 1)) >= last) --paired;

  const Positions lanes = {0, 1, 2, 3};
  std::size_t t = 0;
  for (; t + width <= paired; t += width) {
    const Positions p = offset + rate * (lanes + static_cast<double>(t));
    const Indices index = __builtin_convertvector(p, Indices);
    const Floats fraction = __builtin_convertvector(p - __builtin_convertvector(index, Positions), Floats);
    const Floats level = load<Floats>(levels + t);
    for (std::size_t c = 0; c < outputs.size(); ++c) {
      Floats a, b;
      gatherPairs(sources[c] + base, index, a, b);
      store(outputs[c] + t, load<Floats>(outputs[c] + t) + level * (a + (b - a) * fraction));
    }
  }
  for (; t < count; ++t) {
    const double p = position(t);
    const auto whole = static_cast<std::size_t>(p);
    const std::size_t i = std::min(base + whole, last); // the clamp only guards against rounding
    const std::size_t next = std::min(i + 1, last);
    const auto fraction = static_cast<float>(p - static_cast<double>(whole));
    for (std::size_t c = 0; c < outputs.size(); ++c) {
      const float* s = sources[c];
      outputs[c][t] += levels[t] * (s[i] + (s[next] - s[i]) * fraction);
    }
  }
}

} // namespace VoiceMixing

} // namespace zemtrio
