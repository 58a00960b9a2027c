#pragma once

#include "playback/BarLimit.h"

#include "platform/audio/AudioFormat.h"
#include "platform/audio/PlayerNode.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Executor.h"
#include "platform/runtime/TaskHandle.h"
#include "progression/ProgressionPlaybackSnapshot.h"
#include "progression/ProgressionPosition.h"
#include "progression/ProgressionSequence.h"
#include "sampler/PianoBank.h"
#include "sampler/ProgressionPCMRenderer.h"
#include "sampler/SampleBank.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zemtrio {

// Plays a progression live on one player node: renders 100 ms blocks in the player's format about half a second
// ahead of what the player has played, reads back how far it got, and reports the bar and the sounding notes of
// that moment. If the player catches up with what was rendered, playback stops with a message; if the server ran
// on without the player (it stalled and caught up), the music goes on from where the player is.
//
// Threads: every state change happens on the queue given at creation; the public operations only post to it, and
// the handlers are called there. The player, the queue and the clock must outlive the transport. A posted
// operation keeps the transport alive until it has run; the timer and the fade steps do not.
class ProgressionAudioTransport : public std::enable_shared_from_this<ProgressionAudioTransport> {
public:
  using PositionHandler = std::function<void(const ProgressionPosition&)>;
  using FailureHandler = std::function<void(const std::string& message)>;

  // Why a run stops by itself.
  static constexpr const char* ukuleleNotLoaded = "Ukulele samples are not loaded yet. Try Play again.";
  static constexpr const char* couldNotPrepare = "Could not prepare piano playback.";
  static constexpr const char* couldNotKeepUp = "Playback could not keep up. Tap Play to restart.";

  // The piano notes that no sample can read are left out.
  static std::shared_ptr<ProgressionAudioTransport> make(PlayerNode& player, const PianoBank& piano, Executor& queue,
                                                         const Clock& clock);
  // Any thread: cancels the timer of a run still going.
  ~ProgressionAudioTransport();
  ProgressionAudioTransport(const ProgressionAudioTransport&) = delete;
  ProgressionAudioTransport& operator=(const ProgressionAudioTransport&) = delete;

  // Any thread: the samples that runs with the ukulele instrument play from now on.
  void setUkuleleSamples(SampleBank ukulele);
  // Any thread: a new run from bar 0, replacing any run. `position` receives each change of the moment heard;
  // `failure` the reason when the run stops by itself, after which the transport is idle without handlers.
  // Every bar, or only the first `bars` and then silence.
  void start(ProgressionPlaybackSnapshot snapshot, PositionHandler position, FailureHandler failure,
             std::optional<long long> bars = std::nullopt);
  // Any thread: the running sequence plays the new snapshot from its next bar; nothing while idle.
  void update(ProgressionPlaybackSnapshot snapshot);
  // Any thread: ends the run; with `fade`, a playing player fades out over 20 ms before it stops.
  void stop(bool fade);

  // On the queue: whether a run is going.
  bool isRunning() const noexcept { return renderer_.has_value(); }

private:
  ProgressionAudioTransport(PlayerNode& player, SampleBank piano, Executor& queue, const Clock& clock);

  void startOnQueue(ProgressionPlaybackSnapshot snapshot, PositionHandler position, FailureHandler failure,
                    std::optional<long long> bars);
  void stopOnQueue(bool fade);
  void fadeStep(std::uint64_t generation, int step);
  void tick(std::uint64_t generation);
  std::optional<std::int64_t> playedFrame() const;
  std::size_t blockFrames() const;
  bool skipTo(std::int64_t played);
  bool refill(std::int64_t played);
  void report(std::int64_t played);
  void fail(const std::string& message);
  void endRun();

  PlayerNode& player_;
  AudioFormat format_;
  Executor& queue_;
  const Clock& clock_;
  SampleBank piano_;
  SampleBank ukulele_;

  // The run, on the queue only.
  std::uint64_t generation_ = 0;
  std::uint64_t stoppedAt_ = 0; // host time just after the run's start stopped the player
  std::int64_t passedOver_ = 0; // the player's frames passed over at the last tick
  TaskHandle timer_;
  std::optional<ProgressionPCMRenderer> renderer_;
  std::optional<ProgressionSequence> sequence_;
  BarLimit limit_;
  std::optional<ProgressionPosition> lastPosition_;
  PositionHandler positionHandler_;
  FailureHandler failureHandler_;
};

} // namespace zemtrio
