/*
 * Drives a progression out to a MIDI destination from a repeating timer on the queue. Each tick
 * plans bars ahead, takes the events that fall due soon, sends them stamped with host times, and
 * reports the current position. All state of a playback lives in one run object, which begin
 * creates and halt destroys. Start and stop return futures that become ready once their work on
 * the queue is done.
 */
#include "playback/ProgressionMIDITransport.h"

#include "playback/ProgressionMIDIPackets.h"

#include "platform/runtime/HostClock.h"
#include "platform/runtime/Weakly.h"

namespace zemtrio {

std::shared_ptr<ProgressionMIDITransport> ProgressionMIDITransport::make(Executor& queue, const Clock& clock) {
  return std::shared_ptr<ProgressionMIDITransport>(new ProgressionMIDITransport(queue, clock));
}

// Nothing else holds the transport any more, so its run is no other thread's.
ProgressionMIDITransport::~ProgressionMIDITransport() {
  if (run_) run_->timer.cancel();
}

std::future<void> ProgressionMIDITransport::start(ProgressionPlaybackSnapshot snapshot, MIDIScheduledOutput output,
                                                  PositionHandler position, std::optional<long long> bars) {
  return onQueue([snapshot = std::move(snapshot), output, position = std::move(position),
                  bars](ProgressionMIDITransport& transport) { transport.begin(snapshot, output, position, bars); });
}

void ProgressionMIDITransport::update(ProgressionPlaybackSnapshot snapshot) {
  // Held weakly, so a waiting update does not keep the transport alive, unlike a start or stop.
  queue_.post(weakly(weak_from_this(), [snapshot = std::move(snapshot)](ProgressionMIDITransport& transport) {
    if (transport.run_) transport.run_->sequence.replaceSnapshot(snapshot);
  }));
}

std::future<void> ProgressionMIDITransport::stop() {
  return onQueue([](ProgressionMIDITransport& transport) { transport.halt(); });
}

std::future<void> ProgressionMIDITransport::onQueue(std::function<void(ProgressionMIDITransport&)> action) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> future = done->get_future();
  // The task owns a reference to the transport, so the action runs and the future is fulfilled
  // even if the caller lets go of it first.
  queue_.post([self = shared_from_this(), action = std::move(action), done] {
    action(*self);
    done->set_value();
  });
  return future;
}

void ProgressionMIDITransport::begin(ProgressionPlaybackSnapshot snapshot, MIDIScheduledOutput output,
                                     PositionHandler position, std::optional<long long> bars) {
  // Ends any earlier run first, so its keys are released before its scheduler is replaced.
  halt();
  run_.emplace(Run{output, std::move(position), ProgressionSequence(std::move(snapshot)), {}, {bars}, 0, {}, {}});
  // The first bars are planned before the clock starts, so that planning never eats into the first notes' lead.
  run_->limit.prepare(run_->sequence, planAhead, run_->scheduler);
  run_->origin = clock_.nowHostTime() + HostClock::durationTicks(startDelay);
  // Sends the first events now, as the timer first fires one interval later.
  tick();
  run_->timer =
      queue_.postRepeating({tickInterval, tickInterval, tickLeeway},
                           weakly(weak_from_this(), [](ProgressionMIDITransport& transport) { transport.tick(); }));
}

void ProgressionMIDITransport::tick() {
  if (!run_) return;
  Run& run = *run_;
  const double now = playbackTime();
  // Planning comes before taking, so that new notes inside the send window go out in this same
  // tick. Taking marks events as sent, so overlapping windows of successive ticks do not send them
  // twice.
  run.limit.prepare(run.sequence, now + planAhead, run.scheduler);
  const MIDIPacketList packets = ProgressionMIDIPackets::scheduled(run.scheduler.take(now + sendAhead), run.origin);
  if (!packets.empty()) run.output.platform.get().send(run.output.destination, packets);
  run.scheduler.forgetReleasedBefore(now - releasedMemory);
  report(now);
}

void ProgressionMIDITransport::report(double at) {
  Run& run = *run_;
  ProgressionPosition position{run.sequence.barIndex(at), run.scheduler.sounding(at), {}};
  if (run.lastPosition == position) return;
  run.lastPosition = position;
  if (run.positionHandler) run.positionHandler(position);
}

// The flush drops every note-off on its way, so each key that may be down, or go down, gets one at once.
void ProgressionMIDITransport::halt() {
  if (!run_) return;
  run_->timer.cancel();
  MIDIPlatform& platform = run_->output.platform;
  const MIDIEndpointRef destination = run_->output.destination;
  platform.flush(destination);
  // The keys must be read before the reset below destroys the scheduler, and sent after the flush
  // so that it does not drop them as well.
  const MIDIPacketList releases = ProgressionMIDIPackets::releases(run_->scheduler.keysToRelease(playbackTime()));
  if (!releases.empty()) platform.send(destination, releases);
  run_.reset();
}

// Seconds since playback time 0 of the run, negative before it.
double ProgressionMIDITransport::playbackTime() const {
  const std::uint64_t now = clock_.nowHostTime();
  const std::uint64_t origin = run_->origin;
  // Host times are unsigned, so the smaller is always subtracted from the larger: with origin 1000
  // and now 900, the difference of 100 ticks is converted and then negated, where 900 - 1000 would
  // wrap to a huge value.
  return now >= origin ? HostClock::seconds(now - origin) : -HostClock::seconds(origin - now);
}

} // namespace zemtrio
