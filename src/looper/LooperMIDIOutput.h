#pragma once

#include "loops/LoopLayer.h"
#include "midi/MIDIStatus.h"
#include "platform/midi/MIDIEndpoint.h"
#include "platform/midi/MIDIPacket.h"
#include "platform/midi/MIDIPlatform.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Executor.h"
#include "platform/runtime/TaskHandle.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace zemtrio {

// What the looper sends to the keyboard, the loop's events and the metronome's clicks, from a queue of its own: a
// busy main thread delays none of it. The looper hands over plans that hold until it replaces them: the loop's
// layers repeating from a time zero, and the grid of clicks. Every 2 ms the queue sends what falls due within the
// next 25 ms, each message time-stamped for the moment it sounds, so that the MIDI platform delivers it at its frame.
//
// Threads: every method may be called from any thread (the looper calls them on its main thread); each posts its
// change to `queue`, in call order, and returns. All state lives on the queue, which never waits for the caller.
// Made with make(); the timer holds it weakly, a posted change strongly (a stop's panic still goes out when the
// looper is gone). The platform and the clock outlive it: drain the queue before the platform goes.
class LooperMIDIOutput : public std::enable_shared_from_this<LooperMIDIOutput> {
public:
  static constexpr double tickInterval = 0.002;
  static constexpr double tickLeeway = 0.001;
  static constexpr double lookAhead = 0.025;

  // The loop, repeating: each event is stamped at `startSeconds` (host seconds of playback time 0, in the past
  // for a resumed loop) + its pass × `duration` + its time. Sending begins with the events after playback time
  // `after`.
  struct Playback {
    std::shared_ptr<const std::vector<LoopLayer>> layers;
    double duration = 0;
    double startSeconds = 0;
    double after = 0;
  };

  // Clicks every `interval` seconds from `startSeconds` (host seconds), the first of each bar accented; played by
  // the keyboard, or left to the audio engine.
  struct Clicks {
    double startSeconds = 0;
    double interval = 0.5;
    int beatsPerBar = 4;
    bool onKeyboard = true;
  };

  // The keyboard's MIDI channel 16 plays the clicks: a high note, short.
  static constexpr std::uint8_t clickStatus = MIDIStatus::of(MIDIStatus::noteOn, 15);
  static constexpr double clickLength = 0.045;

  static std::shared_ptr<LooperMIDIOutput> make(MIDIPlatform& platform, Executor& queue, const Clock& clock);
  ~LooperMIDIOutput();
  LooperMIDIOutput(const LooperMIDIOutput&) = delete;
  LooperMIDIOutput& operator=(const LooperMIDIOutput&) = delete;

  // The keyboard's destination from now on (0: none, and nothing is sent). The one left is silenced if anything
  // was being sent to it.
  void redirect(MIDIEndpointRef destination);
  // Plays `playback` in place of any loop playing.
  void play(Playback playback);
  // The playing loop goes on with these layers from where sending got to: nothing is sent twice.
  void replaceLayers(std::shared_ptr<const std::vector<LoopLayer>> layers);
  void stopPlayback();
  // Clicks in place of any clicking.
  void startClicks(Clicks clicks);
  // The clicks from beat `fromBeat` on (0: the first of the grid) are played by the keyboard, or not; a change
  // for a later beat waits for it.
  void clickOnKeyboard(bool onKeyboard, std::int64_t fromBeat);
  void stopClicks();
  // Drops what is on its way to the keyboard, then sends sustain off, all sound off and all notes off on every
  // channel, at once. Playback and clicks go on.
  void panic();

private:
  struct Run {
    Playback playback;
    double sentThrough = 0; // playback time
  };
  struct RouteChange {
    std::int64_t fromBeat = 0;
    bool onKeyboard = true;
  };
  struct Metronome {
    Clicks clicks;
    std::int64_t next = 0; // the first click not sent
    std::deque<RouteChange> routeChanges; // by beat
  };

  LooperMIDIOutput(MIDIPlatform& platform, Executor& queue, const Clock& clock)
      : platform_(platform), queue_(queue), clock_(clock) {}

  // Any thread: runs `change` on the queue, holding the output until it has run.
  template <typename Change> void onQueue(Change change);
  // The queue, from here on.
  void tick();
  void addLoopEvents(double horizon, MIDIPacketList& packets);
  void addClicks(double horizon, MIDIPacketList& packets);
  static void takeRouteChanges(Metronome& metronome);
  void keepTicking();
  void stopTickingIfIdle();
  void silence(MIDIEndpointRef destination);

  MIDIPlatform& platform_;
  Executor& queue_;
  const Clock& clock_;
  MIDIEndpointRef destination_ = 0;
  std::optional<Run> run_;
  std::optional<Metronome> metronome_;
  TaskHandle timer_;
  bool ticking_ = false;
};

} // namespace zemtrio
