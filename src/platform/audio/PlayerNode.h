#pragma once

#include "platform/audio/AudioFormat.h"
#include "platform/audio/AudioTime.h"
#include "platform/audio/BufferSchedule.h"
#include "platform/audio/PCMBuffer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zemtrio {

class AudioGraph;
class PlayerRenderer;

// Plays buffers in its format, in the order they were scheduled, once it is playing. Its sample time counts
// output frames from where play() took effect and stands still while paused. Made by AudioGraph; every
// method may be called from any thread but the audio thread; changes take effect at the next audio cycle.
class PlayerNode {
public:
  using Completion = std::function<void()>;

  PlayerNode(AudioGraph& graph, PlayerRenderer& renderer, const AudioFormat& format);
  PlayerNode(const PlayerNode&) = delete;
  PlayerNode& operator=(const PlayerNode&) = delete;

  const AudioFormat& format() const noexcept { return format_; }

  // The buffer must be in the player's format. `completion` runs on the graph's executor once the buffer has
  // played to its end or was dropped by stop() or an interrupting buffer.
  void scheduleBuffer(std::shared_ptr<const PCMBuffer> buffer, const BufferSchedule& schedule = {},
                      Completion completion = {});
  // Starts (or resumes) at a host time; 0 = at once. Does nothing while playing.
  void play(std::uint64_t atHostTime = 0);
  // Stops the player's time and sound; play() resumes.
  void pause();
  // Drops everything scheduled (their completions run) and resets the player's time.
  void stop();
  bool isPlaying() const noexcept { return playing_.load(); }

  void setVolume(float volume) noexcept;
  float volume() const noexcept;

  // The graph's last rendered cycle; none before the first.
  std::optional<AudioTime> lastRenderTime() const noexcept;
  // The player's sample time (in output frames, at the output's rate) at a node time; none while stopped.
  std::optional<AudioTime> playerTime(const AudioTime& nodeTime) const noexcept;
  // The output frames the player passed over, in all, because the server ran cycles without it (a stall of the
  // server, not of whoever schedules the buffers).
  std::int64_t framesPassedOver() const noexcept;

private:
  friend class AudioGraph;

  AudioGraph& graph_;
  PlayerRenderer& renderer_;
  AudioFormat format_;
  std::atomic<bool> playing_{false};
};

} // namespace zemtrio
