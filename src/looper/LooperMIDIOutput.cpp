/*
 * Turns a repeating loop and a grid of clicks into time-stamped packets shortly before they sound.
 * The public calls only post changes; on the queue, starting either plan sends at once what is due
 * and starts one timer that both share. Each tick gathers loop events and clicks into one list for
 * the current destination. How far each plan has been sent is kept with it, so overlapping
 * look-ahead windows repeat nothing, and the timer ends once neither plan is left.
 */
#include "looper/LooperMIDIOutput.h"

#include "keyboard/MIDIService.h"
#include "loops/LoopPlaybackPlanner.h"
#include "midi/MIDIStatus.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/Weakly.h"

#include <algorithm>

namespace zemtrio {

namespace {

// The message as the platform takes it: one data byte for program change and channel pressure.
MIDIPacket packetOf(double seconds, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  std::vector<std::uint8_t> bytes{status, data1, data2};
  bytes.resize(MIDIStatus::messageLength(status));
  return {HostClock::hostTime(seconds), std::move(bytes)};
}

} // namespace

std::shared_ptr<LooperMIDIOutput> LooperMIDIOutput::make(MIDIPlatform& platform, Executor& queue, const Clock& clock) {
  return std::shared_ptr<LooperMIDIOutput>(new LooperMIDIOutput(platform, queue, clock));
}

// Nothing else holds the output any more, so its timer is no other thread's.
LooperMIDIOutput::~LooperMIDIOutput() { timer_.cancel(); }

template <typename Change> void LooperMIDIOutput::onQueue(Change change) {
  // shared_from_this() needs an owning shared_ptr, so this cannot be used from the constructor.
  // The task is mutable so that a change can move its captures out.
  queue_.post([self = shared_from_this(), change = std::move(change)]() mutable { change(*self); });
}

void LooperMIDIOutput::redirect(MIDIEndpointRef destination) {
  onQueue([destination](LooperMIDIOutput& output) {
    if (destination == output.destination_) return;
    // Must use the old destination: note-offs still to come will go to the new one, so notes
    // sounding on the old one would hang.
    if (output.run_ || output.metronome_) output.silence(output.destination_);
    output.destination_ = destination;
  });
}

void LooperMIDIOutput::play(Playback playback) {
  onQueue([playback = std::move(playback)](LooperMIDIOutput& output) mutable {
    const double after = playback.after;
    output.run_.emplace(Run{std::move(playback), after});
    output.keepTicking();
  });
}

void LooperMIDIOutput::replaceLayers(std::shared_ptr<const std::vector<LoopLayer>> layers) {
  onQueue([layers = std::move(layers)](LooperMIDIOutput& output) mutable {
    // sentThrough stays as it is, which is what carries the position over to the new layers.
    if (output.run_) output.run_->playback.layers = std::move(layers);
  });
}

void LooperMIDIOutput::stopPlayback() {
  onQueue([](LooperMIDIOutput& output) {
    // This only ends further sending; up to 25 ms already handed to the platform still sounds
    // unless a panic flushes it.
    output.run_.reset();
    output.stopTickingIfIdle();
  });
}

void LooperMIDIOutput::startClicks(Clicks clicks) {
  onQueue([clicks](LooperMIDIOutput& output) {
    output.metronome_.emplace(Metronome{clicks, 0, {}});
    output.keepTicking();
  });
}

void LooperMIDIOutput::clickOnKeyboard(bool onKeyboard, std::int64_t fromBeat) {
  onQueue([onKeyboard, fromBeat](LooperMIDIOutput& output) {
    // Changes are taken from the front, so callers must post them in ascending beat order.
    if (output.metronome_) output.metronome_->routeChanges.push_back({fromBeat, onKeyboard});
  });
}

void LooperMIDIOutput::stopClicks() {
  onQueue([](LooperMIDIOutput& output) {
    // No click is left hanging, since each note-on went out together with its note-off.
    output.metronome_.reset();
    output.stopTickingIfIdle();
  });
}

void LooperMIDIOutput::panic() {
  onQueue([](LooperMIDIOutput& output) { output.silence(output.destination_); });
}

// The queue, from here on. What is due at once goes out now, the rest on the timer.
void LooperMIDIOutput::keepTicking() {
  // Comes before the check, so a plan replaced while the timer runs need not wait for the next
  // tick.
  tick();
  if (ticking_) return;
  ticking_ = true;
  timer_ = queue_.postRepeating({tickInterval, tickInterval, tickLeeway},
                                weakly(weak_from_this(), [](LooperMIDIOutput& output) { output.tick(); }));
}

void LooperMIDIOutput::stopTickingIfIdle() {
  if (run_ || metronome_ || !ticking_) return;
  timer_.cancel();
  ticking_ = false;
}

void LooperMIDIOutput::tick() {
  const double horizon = clock_.nowSeconds() + lookAhead;
  MIDIPacketList packets;
  if (run_) addLoopEvents(horizon, packets);
  if (metronome_) addClicks(horizon, packets);
  // Without a destination the plans still advance, so a keyboard that appears later gets no
  // backlog.
  if (!packets.empty() && destination_ != 0) platform_.send(destination_, packets);
}

// Each event of (sentThrough, horizon] once, with the bytes it was recorded with.
void LooperMIDIOutput::addLoopEvents(double horizon, MIDIPacketList& packets) {
  Run& run = *run_;
  const Playback& playback = run.playback;
  // The horizon in playback time: with a start at 100 s and now at 100.5 s, it is 100.525 - 100 =
  // 0.525.
  const double through = horizon - playback.startSeconds;
  if (playback.layers)
    for (const ScheduledLoopEvent& scheduled :
         LoopPlaybackPlanner::events(*playback.layers, playback.duration, run.sentThrough, through)) {
      const TimedMIDIEvent& event = scheduled.event;
      if (MIDIStatus::isChannelVoice(event.status))
        packets.push_back(
            packetOf(playback.startSeconds + scheduled.absoluteTime, event.status, event.data1, event.data2));
    }
  // Never moves back, as it otherwise would while `after` lies beyond the horizon, and events
  // would be sent again.
  run.sentThrough = std::max(run.sentThrough, through);
}

// Each click up to the horizon once; those the keyboard does not play are passed over.
void LooperMIDIOutput::addClicks(double horizon, MIDIPacketList& packets) {
  Metronome& metronome = *metronome_;
  const Clicks& clicks = metronome.clicks;
  for (;; ++metronome.next) {
    // Computed from the start each time, so rounding does not add up: start 10, interval 0.5 and
    // click 3 give 11.5, with its note-off at 11.545.
    const double at = clicks.startSeconds + static_cast<double>(metronome.next) * clicks.interval;
    if (at > horizon) return;
    takeRouteChanges(metronome);
    if (!clicks.onKeyboard) continue;
    const bool accent = metronome.next % clicks.beatsPerBar == 0;
    const std::uint8_t note = accent ? 96 : 91;
    packets.push_back(packetOf(at, clickStatus, note, accent ? 52 : 34));
    packets.push_back(
        packetOf(at + clickLength, MIDIStatus::of(MIDIStatus::noteOff, MIDIStatus::channel(clickStatus)), note, 0));
  }
}

// The route changes due by the metronome's next click.
void LooperMIDIOutput::takeRouteChanges(Metronome& metronome) {
  auto& changes = metronome.routeChanges;
  // Of several changes due, the last one wins.
  for (; !changes.empty() && changes.front().fromBeat <= metronome.next; changes.pop_front())
    metronome.clicks.onKeyboard = changes.front().onKeyboard;
}

// As the MIDI service's panic, on this queue, after everything sent from it.
void LooperMIDIOutput::silence(MIDIEndpointRef destination) {
  if (destination == 0) return;
  // Flushing comes first, or note-ons still waiting would sound after the note-offs.
  platform_.flush(destination);
  MIDIPacketList packets;
  for (const MIDIMessage& message : MIDIService::panicMessages())
    packets.push_back({0, {message.status, message.data1, message.data2}});
  platform_.send(destination, packets);
}

} // namespace zemtrio
