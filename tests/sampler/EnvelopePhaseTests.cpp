#include "sampler/EnvelopePhase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

struct Shape {
  std::string name;
  NoteEnvelope envelope;
  double sampleRate;
};

const std::vector<Shape> shapes = {{"piano at 44.1 kHz", NoteEnvelope::piano(), 44100},
                                   {"piano at 48 kHz", NoteEnvelope::piano(), 48000},
                                   {"ukulele at 44.1 kHz", NoteEnvelope::ukulele(), 44100},
                                   {"ukulele at 22.05 kHz", NoteEnvelope::ukulele(), 22050}};

std::vector<float> filled(const EnvelopePhase& phase, std::int64_t first, std::size_t count, double scale) {
  std::vector<float> out(count, -1.0F);
  phase.fill(first, count, scale, out.data());
  return out;
}

} // namespace

TEST(EnvelopePhase, AttackRisesFromSilenceToOneAndReleaseFallsFromOneToSilence) {
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const auto attack = EnvelopePhase::attack(shape.envelope, shape.sampleRate);
    const auto release = EnvelopePhase::release(shape.envelope, shape.sampleRate);
    const auto frames = [&](double seconds) {
      return static_cast<std::int64_t>(std::ceil(seconds * shape.sampleRate));
    };
    EXPECT_EQ(attack.level(0), 0.0);
    EXPECT_EQ(attack.level(frames(shape.envelope.attack)), 1.0);
    EXPECT_EQ(attack.level(1'000'000), 1.0);
    EXPECT_EQ(release.level(0), 1.0);
    EXPECT_EQ(release.level(frames(shape.envelope.release)), 0.0);
    // One millisecond in: the exponential itself.
    const double x = static_cast<double>(frames(0.001)) / shape.sampleRate;
    EXPECT_DOUBLE_EQ(attack.level(frames(0.001)), 1 - std::exp(-x / shape.envelope.attackConstant));
    EXPECT_DOUBLE_EQ(release.level(frames(0.001)), std::exp(-x / shape.envelope.releaseConstant));
  }
}

// The straight last tenth takes over where the exponential stopped and ends where the phase ends: no step
// bigger than the steepest slope anywhere in the phase.
TEST(EnvelopePhase, HasNoJumpsWhereTheLineTakesOver) {
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    for (const auto& phase : {EnvelopePhase::attack(shape.envelope, shape.sampleRate),
                              EnvelopePhase::release(shape.envelope, shape.sampleRate)}) {
      const double steepest = std::abs(phase.level(1) - phase.level(0));
      const auto length = static_cast<std::int64_t>(shape.envelope.release * shape.sampleRate) + 10;
      for (std::int64_t k = 1; k < length; ++k)
        ASSERT_LE(std::abs(phase.level(k) - phase.level(k - 1)), steepest) << "frame " << k;
    }
  }
}

// Filling advances the exponential by float multiplications; it must agree with the formula everywhere, across
// the knee and the end, from any starting frame, to a small part of the renderer's 1e-5.
TEST(EnvelopePhase, FillAgreesWithTheFormulaAcrossEveryPart) {
  const struct {
    std::int64_t first;
    std::size_t count;
  } windows[] = {{0, 1000},     {0, 30000},   {300, 40}, {312, 3},  {350, 9},
                 {19000, 4000}, {21500, 100}, {5, 1},    {2000, 0}, {40000, 17}};
  for (const Shape& shape : shapes)
    for (const auto& phase : {EnvelopePhase::attack(shape.envelope, shape.sampleRate),
                              EnvelopePhase::release(shape.envelope, shape.sampleRate)})
      for (const auto& window : windows) {
        const auto out = filled(phase, window.first, window.count, 0.8);
        for (std::size_t t = 0; t < window.count; ++t)
          ASSERT_NEAR(out[t], 0.8 * phase.level(window.first + std::int64_t(t)), 1e-6)
              << shape.name << ", window at " << window.first << ", frame " << t;
      }
}

} // namespace zemtrio
