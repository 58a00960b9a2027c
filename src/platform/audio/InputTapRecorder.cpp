/*
 * Passes slot numbers round between two queues, so that samples cross threads without a lock. The
 * audio thread takes a free number, fills that slot over one or more cycles and queues it as
 * filled; takeFilled() copies it out and frees the number. record() first turns a jump in sample
 * time into silence, then hands the cycle's input to append(), which cuts both into slots.
 */
#include "platform/audio/InputTapRecorder.h"

#include <algorithm>
#include <cmath>

namespace zemtrio {

InputTapRecorder::InputTapRecorder(const AudioFormat& format, std::size_t bufferFrames)
    : bufferFrames_(std::max<std::size_t>(bufferFrames, 1)), largestGap_(static_cast<std::size_t>(format.sampleRate)) {
  // At 48000 Hz and 1024 frames this gives 47 + 2 = 49 slots; with 64 frames the limit of 256
  // applies, and about a third of a second fits.
  const auto perSecond = static_cast<std::size_t>(std::ceil(format.sampleRate / static_cast<double>(bufferFrames_)));
  const std::size_t count = std::min(perSecond + 2, maxSlots);
  slots_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    slots_.emplace_back(format, bufferFrames_);
    slots_.back().setFrameLength(bufferFrames_);
    free_.push(static_cast<std::uint32_t>(i));
  }
}

// Audio thread.
void InputTapRecorder::record(const AudioCycle& cycle, std::span<const float* const> inputs) noexcept {
  if (nextSampleTime_ && cycle.sampleTime > *nextSampleTime_) {
    const auto missed = std::min(static_cast<std::size_t>(cycle.sampleTime - *nextSampleTime_), largestGap_);
    const auto before = static_cast<std::uint64_t>(std::llround(static_cast<double>(missed) * cycle.ticksPerFrame));
    // The silence is dated back from this cycle, but not below zero, where the unsigned time would
    // wrap.
    append(cycle.hostTime - std::min(before, cycle.hostTime), cycle.ticksPerFrame, missed, {});
  }
  // Set even if append() then finds no free slot, so dropped input is not made up for as silence
  // later.
  nextSampleTime_ = cycle.sampleTime + static_cast<std::int64_t>(cycle.frames);
  append(cycle.hostTime, cycle.ticksPerFrame, cycle.frames, inputs);
}

// Audio thread.
void InputTapRecorder::append(std::uint64_t hostTime, double ticksPerFrame, std::size_t frames,
                              std::span<const float* const> inputs) noexcept {
  std::size_t offset = 0;
  while (offset < frames) {
    const auto at = hostTime + static_cast<std::uint64_t>(std::llround(static_cast<double>(offset) * ticksPerFrame));
    if (!filling_ && !beginSlot(at)) return;
    PCMBuffer& slot = slots_[current_.slot];
    const std::size_t count = std::min(bufferFrames_ - currentFrames_, frames - offset);
    for (std::size_t channel = 0; channel < slot.format().channelCount; ++channel) {
      float* to = slot.channel(channel).data() + currentFrames_;
      if (channel < inputs.size() && inputs[channel] != nullptr)
        std::copy_n(inputs[channel] + offset, count, to);
      else
        std::fill_n(to, count, 0.0F);
    }
    offset += count;
    currentFrames_ += count;
    if (currentFrames_ == bufferFrames_) {
      filled_.push(current_); // never full: there are fewer slots than places
      filling_ = false;
    }
  }
}

std::vector<std::pair<PCMBuffer, std::uint64_t>> InputTapRecorder::takeFilled() {
  std::vector<std::pair<PCMBuffer, std::uint64_t>> taken;
  for (Filled filled; filled_.pop(filled);) {
    // Copied before its number is freed, since the audio thread may then overwrite the slot.
    taken.emplace_back(slots_[filled.slot], filled.hostTime);
    free_.push(filled.slot);
  }
  return taken;
}

// Audio thread: false when every slot is still waiting to be taken.
bool InputTapRecorder::beginSlot(std::uint64_t hostTime) noexcept {
  if (!free_.pop(current_.slot)) return false;
  current_.hostTime = hostTime;
  currentFrames_ = 0;
  filling_ = true;
  return true;
}

} // namespace zemtrio
