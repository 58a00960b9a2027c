#pragma once

#include "playback/BarLimit.h"
#include "playback/MIDIScheduledOutput.h"
#include "playback/ProgressionMIDIScheduler.h"

#include "platform/runtime/Clock.h"
#include "platform/runtime/Executor.h"
#include "platform/runtime/TaskHandle.h"
#include "progression/ProgressionPlaybackSnapshot.h"
#include "progression/ProgressionPosition.h"
#include "progression/ProgressionSequence.h"

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace zemtrio {

// Plays a progression on an external MIDI instrument: runs the sequence, collects its bars in a
// ProgressionMIDIScheduler and sends the notes a little ahead as time-stamped packets, so that the MIDI platform
// delivers them on time; reports the bar and the keys down as they change.
//
// Threads: all state lives on `queue` (the ".progression-midi" serial queue), where every 10 ms tick, the halt and
// the position handler run. start() and stop() may be called from any thread and return a future that is ready
// once they have run on the queue (never wait for it on the queue itself); update() is asynchronous. Made with
// make(); the timer holds it weakly.
class ProgressionMIDITransport : public std::enable_shared_from_this<ProgressionMIDITransport> {
public:
  using PositionHandler = std::function<void(const ProgressionPosition&)>;

  // Playback time 0 comes this long after start, so that the first notes can be sent ahead too.
  static constexpr double startDelay = 0.05;
  static constexpr double tickInterval = 0.01;
  static constexpr double tickLeeway = 0.001;
  // How far ahead of the playback time notes are handed to the platform, and bars are prepared.
  static constexpr double sendAhead = 0.2;
  static constexpr double planAhead = 0.5;
  // How long released notes are kept after their note-off.
  static constexpr double releasedMemory = 1;

  // The queue and the clock must outlive the transport.
  static std::shared_ptr<ProgressionMIDITransport> make(Executor& queue, const Clock& clock);
  // A run still going is not halted (the platform may be gone): stop() first to release its keys.
  ~ProgressionMIDITransport();
  ProgressionMIDITransport(const ProgressionMIDITransport&) = delete;
  ProgressionMIDITransport& operator=(const ProgressionMIDITransport&) = delete;

  // Halts any run, then plays the snapshot to the output from 50 ms on: every bar, or the first `bars`.
  std::future<void> start(ProgressionPlaybackSnapshot snapshot, MIDIScheduledOutput output, PositionHandler position,
                          std::optional<long long> bars = std::nullopt);
  // The running sequence plays the snapshot from its next bar prepared; nothing without a run.
  void update(ProgressionPlaybackSnapshot snapshot);
  // Halts the run: flushes the destination and releases every key that may be down.
  std::future<void> stop();

private:
  // The state of one run.
  struct Run {
    MIDIScheduledOutput output;
    PositionHandler positionHandler;
    ProgressionSequence sequence;
    ProgressionMIDIScheduler scheduler;
    BarLimit limit;
    std::uint64_t origin = 0; // host time of playback time 0
    std::optional<ProgressionPosition> lastPosition;
    TaskHandle timer;
  };

  ProgressionMIDITransport(Executor& queue, const Clock& clock) : queue_(queue), clock_(clock) {}

  // Any thread: runs `action` on the queue, holding the transport until it has run so that the caller's future
  // always becomes ready.
  std::future<void> onQueue(std::function<void(ProgressionMIDITransport&)> action);
  // The queue, from here on.
  void begin(ProgressionPlaybackSnapshot snapshot, MIDIScheduledOutput output, PositionHandler position,
             std::optional<long long> bars);
  void tick();
  void report(double at);
  void halt();
  double playbackTime() const;

  Executor& queue_;
  const Clock& clock_;
  std::optional<Run> run_;
};

} // namespace zemtrio
