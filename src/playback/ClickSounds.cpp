/*
 * Computes the metronome's click and accent as sine waves under an exponential decay, ready to be
 * shared as constant buffers.
 */
#include "playback/ClickSounds.h"

#include <cmath>
#include <numbers>

namespace zemtrio {

namespace {

struct Tone {
  double seconds;
  double frequency;
  double decay; // per second
  double level;
};

std::shared_ptr<const PCMBuffer> makeTone(const AudioFormat& format, const Tone& tone) {
  const auto frames = static_cast<std::size_t>(format.sampleRate * tone.seconds);
  auto buffer = std::make_shared<PCMBuffer>(format, frames);
  buffer->setFrameLength(frames);
  for (std::size_t channel = 0; channel < format.channelCount; ++channel) {
    std::span<float> samples = buffer->channel(channel);
    for (std::size_t frame = 0; frame < frames; ++frame) {
      const double t = static_cast<double>(frame) / format.sampleRate;
      // The sine starts at zero and the decay has nearly silenced it by the end, so neither edge
      // pops: the click ends at about 2.5% of its level (105 x 0.035 = 3.675 in the exponent), the
      // accent at about 1.6%.
      samples[frame] = static_cast<float>(std::sin(2 * std::numbers::pi * tone.frequency * t) *
                                          std::exp(-tone.decay * t) * tone.level);
    }
  }
  return buffer;
}

} // namespace

ClickSounds ClickSounds::make(const AudioFormat& format) {
  return {makeTone(format, {0.035, 1260, 105, 0.22}), makeTone(format, {0.055, 1760, 75, 0.34})};
}

} // namespace zemtrio
