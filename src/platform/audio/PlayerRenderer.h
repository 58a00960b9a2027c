#pragma once

#include "platform/audio/AudioFormat.h"
#include "platform/audio/AudioTime.h"
#include "platform/audio/MixerNode.h"
#include "platform/audio/RetiredObject.h"
#include "platform/audio/ScheduledBuffer.h"
#include "platform/runtime/AudioCycle.h"
#include "platform/runtime/SeqLock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zemtrio {

// The audio-thread half of a player node: its queue of buffers and its timeline. The queue methods and
// render() run on the audio thread and are noexcept; the read-backs may be called from any thread.
class PlayerRenderer {
public:
  PlayerRenderer(const AudioFormat& format, const MixerNode& output, double outputSampleRate);
  // Deletes what is still queued (the graph is being torn down).
  ~PlayerRenderer();
  PlayerRenderer(const PlayerRenderer&) = delete;
  PlayerRenderer& operator=(const PlayerRenderer&) = delete;

  // Audio thread.
  void schedule(ScheduledBuffer* buffer, RetiredQueue& retired) noexcept;
  void play(std::uint64_t hostTime, const AudioCycle& cycle) noexcept;
  void pause(const AudioCycle& cycle) noexcept;
  void stop(RetiredQueue& retired) noexcept;
  // Adds this cycle's sound into `outputs` and hands back the buffers that finished.
  void render(const AudioCycle& cycle, std::span<float* const> outputs, RetiredQueue& retired) noexcept;

  // Any thread.
  void setVolume(float volume) noexcept { volume_.store(volume, std::memory_order_relaxed); }
  float volume() const noexcept { return volume_.load(std::memory_order_relaxed); }
  // The player's own sample time at a node time; none before play or after stop.
  std::optional<AudioTime> playerTime(const AudioTime& nodeTime) const noexcept;
  // The output frames passed over, in all, because the server ran cycles without the player.
  std::int64_t framesPassedOver() const noexcept { return framesPassedOver_.load(std::memory_order_relaxed); }

private:
  struct Timeline {
    bool started = false;
    bool paused = false;
    std::int64_t anchor = 0;   // node sample time of the player's sample 0
    std::int64_t pausedAt = 0; // the player's sample time while paused
  };

  // One cycle's gain: a straight line from the last cycle's gain to this one's, reached at the last frame.
  struct GainRamp {
    float from;
    float to;
    std::size_t frames;
    float step; // per frame

    GainRamp(float fromGain, float toGain, std::size_t cycleFrames) noexcept
        : from(fromGain), to(toGain), frames(cycleFrames), step((toGain - fromGain) / static_cast<float>(cycleFrames)) {
    }

    float at(std::size_t frame) const noexcept {
      return frame + 1 < frames ? from + step * static_cast<float>(frame + 1) : to;
    }
  };

  GainRamp nextGain(std::size_t frames) noexcept;
  std::size_t renderBuffer(ScheduledBuffer& scheduled, std::span<float* const> outputs, std::size_t offset,
                           std::size_t frames, const GainRamp& gain) const noexcept;
  // Sample: float, or std::int16_t read scaled (PCM16).
  template <typename Sample>
  void mixChannel(std::span<const Sample> samples, double cursor, float* out, std::size_t offset, std::size_t count,
                  const GainRamp& gain) const noexcept;
  void dropQueued(RetiredQueue& retired) noexcept;
  void catchUp(const AudioCycle& cycle, RetiredQueue& retired) noexcept;
  void skip(double playerFrames, RetiredQueue& retired) noexcept;
  void setTimeline(const Timeline& timeline) noexcept;
  void settleStart(const AudioCycle& cycle) noexcept;

  AudioFormat format_;
  const MixerNode& output_;
  double outputSampleRate_;
  double step_; // the player's frames per output frame
  std::atomic<float> volume_{1};
  std::atomic<std::int64_t> framesPassedOver_{0};
  std::optional<float> lastGain_; // the audio thread's: the gain of the last cycle played
  ScheduledBuffer* head_ = nullptr;
  ScheduledBuffer* tail_ = nullptr;
  Timeline timeline_;
  // The node sample time just after the last cycle rendered while playing; none while not playing.
  std::optional<std::int64_t> renderedUntil_;
  SeqLock<Timeline> publishedTimeline_;
  // A start at a host time not reached yet, and the player time it starts from.
  std::uint64_t pendingStart_ = 0;
  std::int64_t pendingFrom_ = 0;
};

} // namespace zemtrio
