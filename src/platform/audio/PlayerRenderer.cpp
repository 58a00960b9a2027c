#include "platform/audio/PlayerRenderer.h"

#include "platform/audio/PCM16.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zemtrio {

namespace {

constexpr float valueOf(float sample) noexcept { return sample; }
constexpr float valueOf(std::int16_t sample) noexcept { return PCM16::value(sample); }

// Audio thread: the sample at a read position. Linear interpolation between neighbouring samples converts the
// player's rate to the output's; at equal rates the read positions are whole and the samples are copied exactly.
template <typename Sample> float interpolated(std::span<const Sample> samples, double position) noexcept {
  const std::size_t last = samples.size() - 1;
  const std::size_t index = std::min(static_cast<std::size_t>(position), last);
  const auto fraction = static_cast<float>(position - static_cast<double>(index));
  const float current = valueOf(samples[index]);
  const float next = valueOf(samples[std::min(index + 1, last)]);
  return current + fraction * (next - current);
}

} // namespace

PlayerRenderer::PlayerRenderer(const AudioFormat& format, const MixerNode& output, double outputSampleRate)
    : format_(format), output_(output), outputSampleRate_(outputSampleRate),
      step_(format.sampleRate / outputSampleRate) {}

PlayerRenderer::~PlayerRenderer() {
  while (head_ != nullptr) delete std::exchange(head_, head_->next);
}

// Audio thread.
void PlayerRenderer::schedule(ScheduledBuffer* buffer, RetiredQueue& retired) noexcept {
  if (buffer->interrupts) dropQueued(retired);
  (tail_ == nullptr ? head_ : tail_->next) = buffer;
  tail_ = buffer;
}

// Audio thread. Playing again while playing changes nothing; after a pause the timeline resumes where it
// stopped. A start at a host time becomes a frame only in the cycle that holds it, so that the frame comes
// from the backend's clock of that moment rather than from an estimate far ahead.
void PlayerRenderer::play(std::uint64_t hostTime, const AudioCycle& cycle) noexcept {
  if (timeline_.started && !timeline_.paused) return;
  pendingFrom_ = timeline_.started ? timeline_.pausedAt : 0;
  pendingStart_ = hostTime;
  settleStart(cycle);
}

// Audio thread.
void PlayerRenderer::pause(const AudioCycle& cycle) noexcept {
  pendingStart_ = 0;
  if (!timeline_.started || timeline_.paused) return;
  setTimeline({.started = true, .paused = true, .anchor = 0, .pausedAt = cycle.sampleTime - timeline_.anchor});
}

// Audio thread.
void PlayerRenderer::stop(RetiredQueue& retired) noexcept {
  pendingStart_ = 0;
  dropQueued(retired);
  setTimeline({});
}

// Audio thread. Frames before the player's start stay silent; a timed buffer waits for its frame, a late one
// starts at once.
void PlayerRenderer::render(const AudioCycle& cycle, std::span<float* const> outputs, RetiredQueue& retired) noexcept {
  if (pendingStart_ != 0) settleStart(cycle);
  if (!timeline_.started || timeline_.paused) {
    lastGain_.reset();
    renderedUntil_.reset();
    return;
  }
  catchUp(cycle, retired);
  renderedUntil_ = cycle.sampleTime + static_cast<std::int64_t>(cycle.frames);
  const GainRamp gain = nextGain(cycle.frames);
  const std::int64_t first = timeline_.anchor - cycle.sampleTime;
  if (first >= static_cast<std::int64_t>(cycle.frames)) return;
  std::size_t offset = first > 0 ? static_cast<std::size_t>(first) : 0;
  while (offset < cycle.frames && head_ != nullptr) {
    ScheduledBuffer& scheduled = *head_;
    if (!scheduled.started && scheduled.hostTime != 0) {
      const std::int64_t start = cycle.offsetOf(scheduled.hostTime);
      if (start >= static_cast<std::int64_t>(cycle.frames)) break;
      offset = std::max(offset, static_cast<std::size_t>(std::max<std::int64_t>(start, 0)));
    }
    scheduled.started = true;
    offset += renderBuffer(scheduled, outputs, offset, cycle.frames, gain);
    if (scheduled.cursor < static_cast<double>(scheduled.buffer->frameLength())) break;
    head_ = scheduled.next;
    if (head_ == nullptr) tail_ = nullptr;
    retired.push({.buffer = &scheduled});
  }
}

std::optional<AudioTime> PlayerRenderer::playerTime(const AudioTime& nodeTime) const noexcept {
  const Timeline timeline = publishedTimeline_.load();
  if (!nodeTime.sampleTimeValid || !timeline.started) return std::nullopt;
  AudioTime time = nodeTime;
  time.sampleTime = timeline.paused ? timeline.pausedAt : nodeTime.sampleTime - timeline.anchor;
  time.sampleRate = outputSampleRate_;
  return time;
}

// Audio thread. A change of the player's or a mixer's volume is ramped over the cycle rather than stepped, which
// would click; a player that starts (or resumes) starts at its gain.
PlayerRenderer::GainRamp PlayerRenderer::nextGain(std::size_t frames) noexcept {
  const float gain = volume() * output_.gainToOutput();
  const GainRamp ramp{lastGain_.value_or(gain), gain, frames};
  lastGain_ = gain;
  return ramp;
}

// Audio thread: mixes from the read position on until the buffer or the cycle ends; returns the frames used.
std::size_t PlayerRenderer::renderBuffer(ScheduledBuffer& scheduled, std::span<float* const> outputs,
                                         std::size_t offset, std::size_t frames, const GainRamp& gain) const noexcept {
  const PCMBuffer& buffer = *scheduled.buffer;
  const double remaining = static_cast<double>(buffer.frameLength()) - scheduled.cursor;
  if (remaining <= 0) return 0;
  const auto count = std::min(frames - offset, static_cast<std::size_t>(std::ceil(remaining / step_)));
  for (std::size_t channel = 0; channel < outputs.size(); ++channel) {
    // A mono player feeds every output channel.
    const std::size_t source = format_.channelCount == 1 ? 0 : channel;
    if (source >= format_.channelCount) continue;
    if (buffer.storage() == PCMBuffer::Storage::int16)
      mixChannel(buffer.channel16(source), scheduled.cursor, outputs[channel], offset, count, gain);
    else
      mixChannel(buffer.channel(source), scheduled.cursor, outputs[channel], offset, count, gain);
  }
  scheduled.cursor += static_cast<double>(count) * step_;
  return count;
}

// Audio thread: adds `count` frames into the cycle's frames from `offset` on. A steady gain, the usual case,
// gets a loop without the ramp's arithmetic.
template <typename Sample>
void PlayerRenderer::mixChannel(std::span<const Sample> samples, double cursor, float* out, std::size_t offset,
                                std::size_t count, const GainRamp& gain) const noexcept {
  const GainRamp ramp = gain; // a copy: `out` cannot alias it, so it stays in registers
  const double step = step_;
  if (ramp.from == ramp.to)
    for (std::size_t i = 0; i < count; ++i)
      out[offset + i] += ramp.to * interpolated(samples, cursor + static_cast<double>(i) * step);
  else
    for (std::size_t i = 0; i < count; ++i)
      out[offset + i] += ramp.at(offset + i) * interpolated(samples, cursor + static_cast<double>(i) * step);
}

// Audio thread. Cycles the server ran without us are skipped in what plays, so that the player stays on its
// timeline (a loop's stems stay in step with its MIDI) rather than going on late from where it was. A gap of one
// period is left alone: PipeWire reports it when it runs a late client, whose cycle is still heard.
void PlayerRenderer::catchUp(const AudioCycle& cycle, RetiredQueue& retired) noexcept {
  if (!renderedUntil_) return;
  const std::int64_t missed = cycle.sampleTime - std::max(*renderedUntil_, timeline_.anchor);
  if (missed <= static_cast<std::int64_t>(cycle.frames)) return;
  framesPassedOver_.fetch_add(missed, std::memory_order_relaxed);
  skip(static_cast<double>(missed) * step_, retired);
}

// Audio thread: moves the read position on through the queue; a timed buffer not yet started keeps its time.
void PlayerRenderer::skip(double playerFrames, RetiredQueue& retired) noexcept {
  while (playerFrames > 0 && head_ != nullptr && (head_->started || head_->hostTime == 0)) {
    ScheduledBuffer& scheduled = *head_;
    scheduled.started = true;
    const double remaining = static_cast<double>(scheduled.buffer->frameLength()) - scheduled.cursor;
    if (playerFrames < remaining) {
      scheduled.cursor += playerFrames;
      return;
    }
    playerFrames -= remaining;
    head_ = scheduled.next;
    if (head_ == nullptr) tail_ = nullptr;
    retired.push({.buffer = &scheduled});
  }
}

// Audio thread.
void PlayerRenderer::dropQueued(RetiredQueue& retired) noexcept {
  while (head_ != nullptr) retired.push({.buffer = std::exchange(head_, head_->next)});
  tail_ = nullptr;
}

// Audio thread.
void PlayerRenderer::setTimeline(const Timeline& timeline) noexcept {
  timeline_ = timeline;
  publishedTimeline_.store(timeline);
}

// Audio thread: places the pending start (0 = at once) on the timeline, never in the past; it stays pending
// while it lies beyond this cycle.
void PlayerRenderer::settleStart(const AudioCycle& cycle) noexcept {
  const std::int64_t offset = pendingStart_ == 0 ? 0 : std::max<std::int64_t>(cycle.offsetOf(pendingStart_), 0);
  setTimeline({.started = true, .paused = false, .anchor = cycle.sampleTime + offset - pendingFrom_, .pausedAt = 0});
  if (offset < static_cast<std::int64_t>(cycle.frames)) pendingStart_ = 0;
}

} // namespace zemtrio
