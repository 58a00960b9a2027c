#include "sampler/ProgressionPCMRenderer.h"

#include "sampler/VoiceMixing.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace zemtrio {

namespace {

// Frames beyond this are not a time a note can be scheduled at; such plans are skipped.
constexpr double latestFrame = 4.6e18;

// The frame nearest to `frames`, halves away from zero; nothing when it is not a number or out of range.
std::optional<std::int64_t> roundedFrame(double frames) {
  if (!(std::abs(frames) <= latestFrame)) return std::nullopt;
  return std::llround(frames);
}

} // namespace

ProgressionPCMRenderer::ProgressionPCMRenderer(double sampleRate, std::size_t channels, SampleBank bank)
    : sampleRate_(sampleRate), channels_(channels), bank_(std::move(bank)),
      attack_(EnvelopePhase::attack(bank_.envelope, sampleRate)),
      release_(EnvelopePhase::release(bank_.envelope, sampleRate)),
      releaseFrames_(static_cast<std::int64_t>(sampleRate * bank_.envelope.release)), levels_(blockFrames),
      sources_(channels), sources16_(channels), outputs_(channels) {}

void ProgressionPCMRenderer::schedule(const std::vector<ProgressionPlaybackNotePlan>& plans, double barStart) {
  for (const ProgressionPlaybackNotePlan& plan : plans) add(plan, barStart);
}

void ProgressionPCMRenderer::add(const ProgressionPlaybackNotePlan& plan, double barStart) {
  if (!(plan.offset < plan.endOffset)) return;
  const auto* recorded = bank_.nearest(plan.midi);
  if (!recorded) return;
  const auto start = roundedFrame((barStart + plan.offset) * sampleRate_);
  const auto gateEnd = roundedFrame((barStart + plan.endOffset) * sampleRate_);
  if (!start || !gateEnd) return;
  Voice voice;
  voice.start = std::max<std::int64_t>(*start, 0);
  voice.gateEnd = *gateEnd;
  // A note that starts and ends before frame 0 would keep its gate behind the raised start, and its release
  // would begin from the attack evaluated at a negative time; a key that never goes down makes no sound.
  if (voice.gateEnd <= voice.start) return;
  const auto& [key, sample] = *recorded;
  voice.midi = plan.midi;
  voice.sample = sample;
  voice.rate = std::pow(2.0, (static_cast<double>(plan.midi) - key) / 12) * (sample->sampleRate() / sampleRate_);
  voice.end = endOf(voice);
  voice.gain = static_cast<float>(static_cast<double>(bank_.gain) *
                                  plan.gain.value_or(static_cast<double>(plan.velocity) / 127));
  voice.melody = plan.layer == ProgressionPlaybackNotePlan::Layer::melody;
  voice.releaseLevel = attack_.level(voice.gateEnd - voice.start);
  voice.id = ++sequence_;
  voices_.push_back(std::move(voice));
}

// The earlier of the sample running out (no release) and the release ending; compared in double first, so that
// a vanishing rate cannot overflow the frame count.
std::int64_t ProgressionPCMRenderer::endOf(const Voice& voice) const noexcept {
  const std::int64_t releaseEnd = voice.gateEnd + releaseFrames_;
  const double sampleLength = static_cast<double>(voice.sample->frameCount()) / voice.rate;
  if (sampleLength >= static_cast<double>(releaseEnd - voice.start)) return releaseEnd;
  return voice.start + static_cast<std::int64_t>(sampleLength);
}

std::vector<std::vector<float>> ProgressionPCMRenderer::render(std::size_t count) {
  std::vector<std::vector<float>> output(channels_, std::vector<float>(count));
  std::vector<float*> pointers;
  for (auto& channel : output) pointers.push_back(channel.data());
  renderInto(pointers, count);
  return output;
}

void ProgressionPCMRenderer::render(PCMBuffer& output, std::size_t count) {
  if (count > output.frameCapacity() || output.format().channelCount < channels_)
    throw std::invalid_argument("The buffer cannot hold the frames to render");
  output.setFrameLength(count);
  std::vector<float*> pointers;
  for (std::size_t c = 0; c < channels_; ++c) {
    const std::span<float> channel = output.channel(c);
    std::fill(channel.begin(), channel.end(), 0.0F);
    pointers.push_back(channel.data());
  }
  renderInto(pointers, count);
}

void ProgressionPCMRenderer::renderInto(std::span<float* const> output, std::size_t count) noexcept {
  for (std::size_t at = 0; at < count; at += blockFrames) renderBlock(output, at, std::min(blockFrames, count - at));
  frame_ += static_cast<std::int64_t>(count);
  const std::int64_t forgetBefore = frame_ - static_cast<std::int64_t>(sampleRate_);
  std::erase_if(voices_, [&](const Voice& voice) { return voice.end < forgetBefore; });
}

void ProgressionPCMRenderer::renderBlock(std::span<float* const> output, std::size_t at, std::size_t count) noexcept {
  const std::int64_t blockStart = frame_ + static_cast<std::int64_t>(at);
  const std::int64_t blockEnd = blockStart + static_cast<std::int64_t>(count);
  for (const Voice& voice : voices_) {
    const std::int64_t from = std::max(blockStart, voice.start);
    const std::int64_t to = std::min(voice.end, blockEnd);
    if (from >= to) continue;
    const auto length = static_cast<std::size_t>(to - from);
    const std::int64_t first = from - voice.start;
    fillLevels(voice, first, length);
    const NoteSample& sample = *voice.sample;
    for (std::size_t c = 0; c < channels_; ++c) {
      const std::size_t source = std::min(c, sample.channelCount() - 1);
      sources_[c] = sample.channel(source).data();
      sources16_[c] = sample.channel16(source).data();
      outputs_[c] = output[c] + at + static_cast<std::size_t>(from - blockStart);
    }
    if (sample.storage() == PCMBuffer::Storage::int16)
      mixVoice<std::int16_t>(sources16_, voice, sample.frameCount(), first, length);
    else
      mixVoice<float>(sources_, voice, sample.frameCount(), first, length);
  }
}

template <typename Sample>
void ProgressionPCMRenderer::mixVoice(std::span<const Sample* const> sources, const Voice& voice, std::size_t frames,
                                      std::int64_t first, std::size_t length) noexcept {
  if (voice.rate == 1.0)
    VoiceMixing::addStraight(sources, outputs_, static_cast<std::size_t>(first), levels_.data(), length);
  else
    VoiceMixing::addResampled(sources, outputs_, frames, voice.rate, first, levels_.data(), length);
}

// gain × envelope for `count` frames from `first` frames after the voice's start: the attack while the key is
// down, then the release scaled by the level the attack had reached.
void ProgressionPCMRenderer::fillLevels(const Voice& voice, std::int64_t first, std::size_t count) noexcept {
  const std::int64_t gate = voice.gateEnd - voice.start;
  const std::size_t held = first < gate ? std::min(count, static_cast<std::size_t>(gate - first)) : 0;
  attack_.fill(first, held, voice.gain, levels_.data());
  release_.fill(first + static_cast<std::int64_t>(held) - gate, count - held,
                static_cast<double>(voice.gain) * voice.releaseLevel, levels_.data() + held);
}

std::set<int> ProgressionPCMRenderer::sounding(std::int64_t frame) const { return keysDown(frame, false); }

std::set<int> ProgressionPCMRenderer::soundingMelody(std::int64_t frame) const { return keysDown(frame, true); }

std::set<int> ProgressionPCMRenderer::keysDown(std::int64_t frame, bool melodyOnly) const {
  std::set<int> notes;
  for (const Voice& voice : voices_)
    if (voice.start <= frame && frame < voice.gateEnd && (voice.melody || !melodyOnly)) notes.insert(voice.midi);
  return notes;
}

std::int64_t ProgressionPCMRenderer::lastEnd() const noexcept {
  std::int64_t latest = 0;
  for (const Voice& voice : voices_) latest = std::max(latest, voice.end);
  return latest;
}

} // namespace zemtrio
