#pragma once

#include "platform/audio/AudioFormat.h"
#include "platform/audio/AudioGraphCommand.h"
#include "platform/audio/AudioLatency.h"
#include "platform/audio/AudioNotification.h"
#include "platform/audio/AudioRoute.h"
#include "platform/audio/AudioTime.h"
#include "platform/audio/MixerNode.h"
#include "platform/audio/PCMBuffer.h"
#include "platform/audio/PlayerNode.h"
#include "platform/audio/RetiredObject.h"
#include "platform/runtime/AudioCycle.h"
#include "platform/runtime/Executor.h"
#include "platform/runtime/SeqLock.h"
#include "platform/runtime/SpscQueue.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace zemtrio {

class InputTapRecorder;
class PlayerRenderer;

// The audio graph: players feed mixers, mixers feed the main mixer, the main mixer is the output. A backend
// calls render() from its real-time callback; everything else reaches that callback through fixed-capacity
// queues and atomics. Completions, tapped input and notifications are delivered on the executor given at
// creation, never on the audio thread. Changes reach the audio thread in the order they were made; at most
// 4096 players and buffers are there at once, later ones wait until earlier buffers have played. What the audio
// thread hands back is collected every 5 ms while anything is to come back (a buffer scheduled, a player or the
// tap removed), a command waits or the tap records; a graph at rest keeps no timer.
class AudioGraph : public std::enable_shared_from_this<AudioGraph> {
public:
  using NotificationHandler = std::function<void(AudioNotification)>;
  // A copy of the input and the host time of its first frame.
  using InputTap = std::function<void(PCMBuffer buffer, std::uint64_t hostTime)>;

  // Made by a backend, which calls render() at the output format's sample rate with the input format's channels.
  static std::shared_ptr<AudioGraph> make(Executor& events, const AudioFormat& output, const AudioFormat& input);
  // The backend has stopped calling render(). What is still scheduled is dropped without completions.
  ~AudioGraph();
  AudioGraph(const AudioGraph&) = delete;
  AudioGraph& operator=(const AudioGraph&) = delete;

  // Every method below may be called from any thread but the audio thread.
  const AudioFormat& outputFormat() const noexcept { return outputFormat_; }
  const AudioFormat& inputFormat() const noexcept { return inputFormat_; }
  MixerNode& mainMixer() noexcept { return mainMixer_; }
  MixerNode& attachMixer(MixerNode& output);
  // A stopped player connected to `output`, in its own format (converted to the output's rate as it plays).
  PlayerNode& attachPlayer(const AudioFormat& format, MixerNode& output);
  // Stops and removes the player; the reference is invalid afterwards.
  void detach(PlayerNode& player);
  // Installs the one input tap (replacing any), which receives the input in buffers of `bufferFrames`.
  void installInputTap(std::size_t bufferFrames, InputTap tap);
  void removeInputTap();
  // The last rendered cycle's first frame; none before the first cycle.
  std::optional<AudioTime> lastRenderTime() const noexcept;
  bool isRunning() const noexcept { return running_.load(); }
  AudioRoute route() const;
  AudioLatency latency() const noexcept { return {captureLatency_.load(), playbackLatency_.load()}; }
  void setNotificationHandler(NotificationHandler handler);

  // The backend. Audio thread: applies the changes asked for since the last cycle and renders one cycle.
  void render(const AudioCycle& cycle, std::span<float* const> outputs, std::span<const float* const> inputs) noexcept;
  // The backend, any thread but the audio thread.
  void setRunning(bool running) noexcept { running_.store(running); }
  // A route that loses what we play on raises routeChange (AudioRoute::losesWhatWePlayOn), any other change
  // connectionsChanged.
  void updateRoute(const AudioRoute& route);
  void setLatency(const AudioLatency& latency) noexcept {
    captureLatency_.store(latency.captureFrames);
    playbackLatency_.store(latency.playbackFrames);
  }
  void notify(AudioNotification notification);

private:
  friend class PlayerNode;
  static constexpr std::size_t maxPlayers = 256;
  static constexpr double housekeepingInterval = 0.005;

  AudioGraph(Executor& events, const AudioFormat& output, const AudioFormat& input);

  void submit(const AudioGraphCommand& command);
  void enqueue(const AudioGraphCommand& command);
  void sendWaitingCommands();
  bool needsHousekeeping() const noexcept;
  void housekeep();
  void apply(const AudioGraphCommand& command, const AudioCycle& cycle) noexcept;
  void removePlayer(PlayerRenderer* player) noexcept;
  static void deleteHandedOver(const AudioGraphCommand& command);

  Executor& events_;
  const AudioFormat outputFormat_;
  const AudioFormat inputFormat_;
  MixerNode mainMixer_{nullptr};
  std::atomic<bool> running_{false};
  std::atomic<std::uint32_t> captureLatency_{0};
  std::atomic<std::uint32_t> playbackLatency_{0};
  SeqLock<AudioTime> lastRender_;

  // Guarded by mutex_ (never taken by the audio thread).
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<MixerNode>> mixers_;
  std::vector<std::unique_ptr<PlayerNode>> players_;
  std::deque<AudioGraphCommand> waiting_; // commands that found the queue full, in order
  std::size_t objectsInFlight_ = 0;
  // Objects the audio thread will hand back unasked: scheduled buffers, detached players, removed taps.
  std::size_t returnsAwaited_ = 0;
  // The housekeeping timer while it runs.
  std::optional<TaskHandle> housekeeping_;
  InputTapRecorder* tap_ = nullptr;
  InputTap tapHandler_;
  NotificationHandler notificationHandler_;
  AudioRoute route_;

  // Crossing to and from the audio thread.
  SpscQueue<AudioGraphCommand, 1024> commands_;
  RetiredQueue retired_;

  // Audio thread only.
  std::array<PlayerRenderer*, maxPlayers> renderers_{};
  std::size_t rendererCount_ = 0;
  InputTapRecorder* renderingTap_ = nullptr;
};

} // namespace zemtrio
