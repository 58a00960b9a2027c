/*
 * Builds samples, banks and plans in memory, so that sound tests need no audio files. The sample
 * builders fill a float PCMBuffer and wrap it with BufferedNoteSample; the 16-bit one quantizes
 * the float noise, so both kinds carry the same content for the same seed. The functions are
 * inline because several test files may include them.
 */
#pragma once

#include "sampler/BufferedNoteSample.h"
#include "sampler/SampleBank.h"

#include "platform/audio/PCM16.h"
#include "progression/ProgressionPlaybackNotePlan.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zemtrio {

// Short ways to write samples, banks and plans in the sound tests.
namespace SoundTestSupport {

// Every channel holds `value` in every frame.
inline std::shared_ptr<const NoteSample> constantSample(float value, std::size_t frames,
                                                               double sampleRate = 44100, std::size_t channels = 1) {
  auto buffer = std::make_shared<PCMBuffer>(AudioFormat{sampleRate, channels}, frames);
  buffer->setFrameLength(frames);
  for (std::size_t c = 0; c < channels; ++c)
    for (float& sample : buffer->channel(c)) sample = value;
  return BufferedNoteSample::make(std::move(buffer));
}

// A different, reproducible value in -0.5 ... 0.5 in every frame of every channel; `seed` varies the content.
inline std::shared_ptr<const NoteSample> noiseSample(std::size_t frames, double sampleRate = 44100,
                                                            std::size_t channels = 2, std::uint32_t seed = 1) {
  auto buffer = std::make_shared<PCMBuffer>(AudioFormat{sampleRate, channels}, frames);
  buffer->setFrameLength(frames);
  // The state runs on from one channel into the next, which is what makes the channels differ.
  std::uint32_t state = seed;
  for (std::size_t c = 0; c < channels; ++c)
    for (float& sample : buffer->channel(c)) {
      // Unsigned arithmetic wraps around by definition, so a seed gives the same sequence on every
      // machine.
      state = state * 1664525U + 1013904223U;
      // The shift leaves 24 bits, which a float holds exactly: 0 becomes -0.5 and 8388608 becomes
      // 0.
      sample = static_cast<float>(state >> 8) / 16777216.0F - 0.5F;
    }
  return BufferedNoteSample::make(std::move(buffer));
}

// The same noise held in 16 bits, as the decoded sample cache holds the piano's notes.
inline std::shared_ptr<const NoteSample> sixteenBitNoiseSample(std::size_t frames, double sampleRate = 44100,
                                                               std::size_t channels = 2, std::uint32_t seed = 1) {
  // The buffer object is copied because the sample it belongs to is a temporary that ends with
  // this statement.
  const PCMBuffer floats = *noiseSample(frames, sampleRate, channels, seed)->buffer();
  return BufferedNoteSample::make(std::make_shared<const PCMBuffer>(PCM16::quantized(floats)));
}

inline SampleBank bank(std::vector<std::pair<int, std::shared_ptr<const NoteSample>>> samples,
                                  NoteEnvelope envelope = NoteEnvelope::piano(), float gain = 1.0F) {
  SampleBank result{{}, envelope, gain};
  // emplace keeps an existing entry, so of two samples given for one midi note the first stays.
  for (auto& [midi, sample] : samples) result.samples.emplace(midi, std::move(sample));
  return result;
}

// With the default gain of 1.0 the velocity has no effect in ReferenceRenderer; pass std::nullopt
// to let it decide.
inline ProgressionPlaybackNotePlan
plan(int midi, double offset, double endOffset, std::optional<double> gain = 1.0, std::uint8_t velocity = 100,
     ProgressionPlaybackNotePlan::Layer layer = ProgressionPlaybackNotePlan::Layer::accompaniment) {
  return {midi, offset, endOffset, velocity, gain, layer};
}

// Has no gain of its own, so ReferenceRenderer plays it at 100 / 127, about 0.79.
inline ProgressionPlaybackNotePlan melodyPlan(int midi, double offset, double endOffset) {
  return plan(midi, offset, endOffset, std::nullopt, 100, ProgressionPlaybackNotePlan::Layer::melody);
}

} // namespace SoundTestSupport

} // namespace zemtrio
