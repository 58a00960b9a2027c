/*
 * Turns note plans into voices and mixes them one frame at a time. Scheduling fixes each voice's
 * start, gate end, last frame, gain and read rate, all counted in output frames; rendering then
 * adds gain times envelope level times interpolated sample for each voice that overlaps the
 * requested span. The frame counter carries over from one render call to the next, so a plan has
 * to be scheduled before the frames it covers are rendered.
 */
#include "ReferenceRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zemtrio {

ReferenceRenderer::ReferenceRenderer(double sampleRate, std::size_t channels, SampleBank bank)
    : sampleRate_(sampleRate), channels_(channels), bank_(std::move(bank)) {}

void ReferenceRenderer::schedule(const std::vector<ProgressionPlaybackNotePlan>& plans, double barStart) {
  for (const ProgressionPlaybackNotePlan& plan : plans) add(plan, barStart);
}

void ReferenceRenderer::add(const ProgressionPlaybackNotePlan& plan, double barStart) {
  if (!(plan.offset < plan.endOffset) || bank_.samples.empty()) return;
  int key = bank_.samples.begin()->first;
  // The <= lets a later key replace an equally distant earlier one, so with keys in ascending
  // order midi 45 between 40 and 50 takes 50.
  for (const auto& [recorded, sample] : bank_.samples)
    if (std::abs(recorded - plan.midi) <= std::abs(key - plan.midi)) key = recorded;
  const auto& sample = bank_.samples.at(key);
  // Sample frames read per output frame: twelve semitones up doubles it, and a 22050 Hz sample in
  // a 44100 Hz render halves it.
  const double rate = std::pow(2.0, (plan.midi - key) / 12.0) * (sample->sampleRate() / sampleRate_);
  const std::int64_t start = std::max<std::int64_t>(std::llround((barStart + plan.offset) * sampleRate_), 0);
  const std::int64_t gateEnd = std::llround((barStart + plan.endOffset) * sampleRate_);
  if (gateEnd <= start) return; // never sounds (the attack would be read at a negative time)
  // Rounding down keeps every read inside the sample: 100 frames at rate 1.5 last 66 output
  // frames, the last one read at 97.5.
  const std::int64_t naturalEnd = start + static_cast<std::int64_t>(static_cast<double>(sample->frameCount()) / rate);
  const std::int64_t releaseEnd = gateEnd + static_cast<std::int64_t>(sampleRate_ * bank_.envelope.release);
  const double noteGain = plan.gain.value_or(plan.velocity / 127.0);
  voices_.push_back(
      {start, gateEnd, std::min(naturalEnd, releaseEnd), static_cast<float>(bank_.gain * noteGain), rate, sample});
}

double ReferenceRenderer::attackLevel(double x) const {
  const double a = bank_.envelope.attack;
  const double tau = bank_.envelope.attackConstant;
  if (x >= a) return 1;
  // The exponential alone would never reach 1, so the last tenth of the attack is a straight line
  // from the curve's value at 0.9 * a up to exactly 1. releaseLevel comes down to 0 in the same
  // way.
  if (x <= 0.9 * a) return 1 - std::exp(-x / tau);
  return 1 - std::exp(-0.9 * a / tau) * (a - x) / (0.1 * a);
}

double ReferenceRenderer::releaseLevel(double y) const {
  const double r = bank_.envelope.release;
  const double tau = bank_.envelope.releaseConstant;
  if (y >= r) return 0;
  if (y <= 0.9 * r) return std::exp(-y / tau);
  return std::exp(-0.9 * r / tau) * (r - y) / (0.1 * r);
}

double ReferenceRenderer::level(const Voice& voice, std::int64_t j) const {
  const double x = static_cast<double>(j - voice.start) / sampleRate_;
  if (j < voice.gateEnd) return attackLevel(x);
  const double g = static_cast<double>(voice.gateEnd - voice.start) / sampleRate_;
  const double y = static_cast<double>(j - voice.gateEnd) / sampleRate_;
  // The release scales the level the attack had reached at the gate's end, so a note cut short
  // during its attack does not jump.
  return attackLevel(g) * releaseLevel(y);
}

double ReferenceRenderer::value(const Voice& voice, std::int64_t j, std::size_t channel) const {
  const NoteSample& sample = *voice.sample;
  // Channels beyond the sample's last one repeat it, so a mono sample fills all outputs.
  const std::size_t c = std::min(channel, sample.channelCount() - 1);
  const auto s = [&](std::size_t frame) -> double {
    return sample.storage() == PCMBuffer::Storage::int16 ? sample.channel16(c)[frame] / 32768.0
                                                         : sample.channel(c)[frame];
  };
  const double p = voice.rate * static_cast<double>(j - voice.start);
  const auto i = static_cast<std::size_t>(p);
  const std::size_t i2 = std::min(i + 1, sample.frameCount() - 1);
  const double fraction = p - static_cast<double>(i);
  return s(i) + (s(i2) - s(i)) * fraction;
}

std::vector<std::vector<float>> ReferenceRenderer::render(std::size_t count) {
  std::vector<std::vector<float>> output(channels_, std::vector<float>(count, 0.0F));
  const std::int64_t first = frame_;
  const std::int64_t last = frame_ + static_cast<std::int64_t>(count);
  for (const Voice& voice : voices_)
    for (std::int64_t j = std::max(first, voice.start); j < std::min(voice.end, last); ++j)
      for (std::size_t c = 0; c < channels_; ++c)
        output[c][static_cast<std::size_t>(j - first)] +=
            static_cast<float>(voice.gain * level(voice, j) * value(voice, j, c));
  frame_ = last;
  return output;
}

} // namespace zemtrio
