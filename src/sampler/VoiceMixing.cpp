#include "sampler/VoiceMixing.h"

#include "platform/audio/PCM16.h"

#include <algorithm>
#include <cstring>

namespace zemtrio {

namespace {

// Four frames at a time in GCC/Clang vector types: SSE2 on any x86-64, NEON on ARM, without intrinsics. The
// resampling loop also comes eight frames wide, for machines with AVX2.
using FloatPair = float __attribute__((vector_size(8)));

template <std::size_t Width> struct Lanes;
template <> struct Lanes<4> {
  using Floats = float __attribute__((vector_size(16)));
  using Positions = double __attribute__((vector_size(32)));
  using Indices = std::int32_t __attribute__((vector_size(16)));
};
template <> struct Lanes<8> {
  using Floats = float __attribute__((vector_size(32)));
  using Positions = double __attribute__((vector_size(64)));
  using Indices = std::int32_t __attribute__((vector_size(32)));
};

// Down to the AVX2 loop, eight-wide vectors are passed only to helpers that are always inlined into that loop: no
// call passes such a vector, so the ABI that GCC warns of never applies.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

[[gnu::always_inline]] inline float valueOf(float sample) noexcept { return sample; }
[[gnu::always_inline]] inline float valueOf(std::int16_t sample) noexcept { return PCM16::value(sample); }

template <typename Vector> [[gnu::always_inline]] inline Vector load(const float* at) noexcept {
  Vector vector;
  std::memcpy(&vector, at, sizeof vector);
  return vector;
}

template <typename Vector> [[gnu::always_inline]] inline void store(float* at, Vector vector) noexcept {
  std::memcpy(at, &vector, sizeof vector);
}

// The four samples at the indices (a) and the four after them (b), from four two-sample loads.
[[gnu::always_inline]] inline void gatherPairs(const float* samples, Lanes<4>::Indices index, Lanes<4>::Floats& a,
                                               Lanes<4>::Floats& b) noexcept {
  using Floats = Lanes<4>::Floats;
  const Floats front =
      __builtin_shufflevector(load<FloatPair>(samples + index[0]), load<FloatPair>(samples + index[1]), 0, 1, 2, 3);
  const Floats back =
      __builtin_shufflevector(load<FloatPair>(samples + index[2]), load<FloatPair>(samples + index[3]), 0, 1, 2, 3);
  a = __builtin_shufflevector(front, back, 0, 2, 4, 6);
  b = __builtin_shufflevector(front, back, 1, 3, 5, 7);
}

// The same for eight indices.
[[gnu::always_inline]] inline void gatherPairs(const float* samples, Lanes<8>::Indices index, Lanes<8>::Floats& a,
                                               Lanes<8>::Floats& b) noexcept {
  Lanes<4>::Indices low = {index[0], index[1], index[2], index[3]};
  Lanes<4>::Indices high = {index[4], index[5], index[6], index[7]};
  Lanes<4>::Floats lowA, lowB, highA, highB;
  gatherPairs(samples, low, lowA, lowB);
  gatherPairs(samples, high, highA, highB);
  a = __builtin_shufflevector(lowA, highA, 0, 1, 2, 3, 4, 5, 6, 7);
  b = __builtin_shufflevector(lowB, highB, 0, 1, 2, 3, 4, 5, 6, 7);
}

// 16-bit samples are read one at a time, each scaled exactly to the float it stands for.
template <typename Floats, typename Indices>
[[gnu::always_inline]] inline void gatherPairs(const std::int16_t* samples, Indices index, Floats& a,
                                               Floats& b) noexcept {
  for (std::size_t lane = 0; lane < sizeof(Floats) / sizeof(float); ++lane) {
    a[lane] = PCM16::value(samples[index[lane]]);
    b[lane] = PCM16::value(samples[index[lane] + 1]);
  }
}

// Two channels in one pass: the levels are read once and two sample streams are in flight, which makes a stereo
// voice markedly faster than two passes.
template <typename Sample>
void addStraightPair(const Sample* __restrict left, const Sample* __restrict right, const float* __restrict levels,
                     std::size_t count, float* __restrict outLeft, float* __restrict outRight) noexcept {
  for (std::size_t t = 0; t < count; ++t) {
    outLeft[t] += levels[t] * valueOf(left[t]);
    outRight[t] += levels[t] * valueOf(right[t]);
  }
}

template <typename Sample>
void addStraightOne(const Sample* __restrict source, const float* __restrict levels, std::size_t count,
                    float* __restrict out) noexcept {
  for (std::size_t t = 0; t < count; ++t) out[t] += levels[t] * valueOf(source[t]);
}

template <typename Sample>
void addStraightIn(std::span<const Sample* const> sources, std::span<float* const> outputs, std::size_t first,
                   const float* levels, std::size_t count) noexcept {
  std::size_t c = 0;
  for (; c + 1 < outputs.size(); c += 2)
    addStraightPair(sources[c] + first, sources[c + 1] + first, levels, count, outputs[c], outputs[c + 1]);
  if (c < outputs.size()) addStraightOne(sources[c] + first, levels, count, outputs[c]);
}

// Positions are taken relative to the sample frame under the first one, so that the vector lanes hold small
// indices; the frames whose i + 1 is still inside the sample go a vector at a time, the rest (the clamp at the last
// sample frame) one at a time. The position and the weights of a frame serve every channel.
template <std::size_t Width, typename Sample>
[[gnu::always_inline]] inline void addResampledIn(std::span<const Sample* const> sources,
                                                  std::span<float* const> outputs, std::size_t frames, double rate,
                                                  std::int64_t first, const float* levels, std::size_t count) noexcept {
  using Vectors = Lanes<Width>;
  const double anchor = rate * static_cast<double>(first);
  const auto base = static_cast<std::size_t>(anchor);
  const double offset = anchor - static_cast<double>(base);
  const std::size_t last = frames - 1;
  const auto position = [&](std::size_t t) { return offset + rate * static_cast<double>(t); };
  std::size_t paired = count;
  while (paired > 0 && base + static_cast<std::size_t>(position(paired - 1)) >= last) --paired;

  typename Vectors::Positions lanes;
  for (std::size_t lane = 0; lane < Width; ++lane) lanes[lane] = static_cast<double>(lane);
  std::size_t t = 0;
  for (; t + Width <= paired; t += Width) {
    const typename Vectors::Positions p = offset + rate * (lanes + static_cast<double>(t));
    const auto index = __builtin_convertvector(p, typename Vectors::Indices);
    const auto fraction = __builtin_convertvector(p - __builtin_convertvector(index, typename Vectors::Positions),
                                                  typename Vectors::Floats);
    const auto level = load<typename Vectors::Floats>(levels + t);
    for (std::size_t c = 0; c < outputs.size(); ++c) {
      typename Vectors::Floats a, b;
      gatherPairs(sources[c] + base, index, a, b);
      store(outputs[c] + t, load<typename Vectors::Floats>(outputs[c] + t) + level * (a + (b - a) * fraction));
    }
  }
  for (; t < count; ++t) {
    const double p = position(t);
    const auto whole = static_cast<std::size_t>(p);
    const std::size_t i = std::min(base + whole, last); // the clamp only guards against rounding
    const std::size_t next = std::min(i + 1, last);
    const auto fraction = static_cast<float>(p - static_cast<double>(whole));
    for (std::size_t c = 0; c < outputs.size(); ++c) {
      const float a = valueOf(sources[c][i]);
      const float b = valueOf(sources[c][next]);
      outputs[c][t] += levels[t] * (a + (b - a) * fraction);
    }
  }
}

#if defined(__x86_64__)
// Without FMA: a fused multiply-add would round differently from the four-wide loop.
[[gnu::target("avx2")]] void addResampledAVX2(std::span<const float* const> sources, std::span<float* const> outputs,
                                              std::size_t frames, double rate, std::int64_t first, const float* levels,
                                              std::size_t count) noexcept {
  addResampledIn<8>(sources, outputs, frames, rate, first, levels, count);
}

[[gnu::target("avx2")]] void addResampledAVX2(std::span<const std::int16_t* const> sources,
                                              std::span<float* const> outputs, std::size_t frames, double rate,
                                              std::int64_t first, const float* levels, std::size_t count) noexcept {
  addResampledIn<8>(sources, outputs, frames, rate, first, levels, count);
}

const bool machineHasAVX2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#else
template <typename Sample>
void addResampledAVX2(std::span<const Sample* const>, std::span<float* const>, std::size_t, double, std::int64_t,
                      const float*, std::size_t) noexcept {}
constexpr bool machineHasAVX2 = false;
#endif

#pragma GCC diagnostic pop

template <typename Sample>
void addResampledAnyWidth(std::span<const Sample* const> sources, std::span<float* const> outputs, std::size_t frames,
                          double rate, std::int64_t first, const float* levels, std::size_t count) noexcept {
  if (machineHasAVX2)
    addResampledAVX2(sources, outputs, frames, rate, first, levels, count);
  else
    addResampledIn<4>(sources, outputs, frames, rate, first, levels, count);
}

} // namespace

namespace VoiceMixing {

void addStraight(std::span<const float* const> sources, std::span<float* const> outputs, std::size_t first,
                 const float* levels, std::size_t count) noexcept {
  addStraightIn(sources, outputs, first, levels, count);
}

void addStraight(std::span<const std::int16_t* const> sources, std::span<float* const> outputs, std::size_t first,
                 const float* levels, std::size_t count) noexcept {
  addStraightIn(sources, outputs, first, levels, count);
}

void addResampled(std::span<const float* const> sources, std::span<float* const> outputs, std::size_t frames,
                  double rate, std::int64_t first, const float* levels, std::size_t count) noexcept {
  addResampledAnyWidth(sources, outputs, frames, rate, first, levels, count);
}

void addResampled(std::span<const std::int16_t* const> sources, std::span<float* const> outputs, std::size_t frames,
                  double rate, std::int64_t first, const float* levels, std::size_t count) noexcept {
  addResampledAnyWidth(sources, outputs, frames, rate, first, levels, count);
}

void addResampledFourWide(std::span<const float* const> sources, std::span<float* const> outputs, std::size_t frames,
                          double rate, std::int64_t first, const float* levels, std::size_t count) noexcept {
  addResampledIn<4>(sources, outputs, frames, rate, first, levels, count);
}

} // namespace VoiceMixing

} // namespace zemtrio
