#pragma once

#include "platform/midi/MIDIEndpoint.h"
#include "platform/midi/MIDIOutputScheduler.h"
#include "platform/midi/MIDIShortMessage.h"
#include "platform/runtime/AudioCycle.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace zemtrio {

// What one of our MIDI output ports sends, to one destination at a time. Messages sent before the server carries
// the port's data to the destination wait; once it does (goLive), they go to the audio thread, which writes each at
// its frame. A port takes another destination only when nothing sent to the last one is left to write. A backend's
// output port derives from it and moves its connection on (under mutex_).
class MIDIDestinationQueue {
public:
  MIDIDestinationQueue() = default;
  MIDIDestinationQueue(const MIDIDestinationQueue&) = delete;
  MIDIDestinationQueue& operator=(const MIDIDestinationQueue&) = delete;

  // Senders, one at a time (the thread that connects may run alongside). None is 0.
  MIDIEndpointRef destination() const {
    std::lock_guard lock(mutex_);
    return destination_;
  }
  // Whether it may take another destination: nothing sent is waiting for the connection or for its frame.
  bool isDrained() const {
    std::lock_guard lock(mutex_);
    return waiting_.empty() && scheduler_.isDrained();
  }
  // False when the message is lost because too many are waiting.
  bool schedule(std::uint64_t hostTime, const MIDIShortMessage& message) {
    std::lock_guard lock(mutex_);
    if (live_) return scheduler_.schedule(destination_, hostTime, message);
    if (waiting_.size() == MIDIOutputScheduler::capacity) return false;
    waiting_.push_back({hostTime, message});
    return true;
  }
  // Drops what was sent and is not written yet.
  void flush() {
    std::lock_guard lock(mutex_);
    waiting_.clear();
    if (destination_ != 0) scheduler_.flush(destination_);
  }

  // Audio thread: calls write(offset, message) for every message due in this cycle (MIDIOutputScheduler::writeDue).
  template <typename Write> void writeDue(const AudioCycle& cycle, Write&& write) noexcept {
    scheduler_.writeDue(cycle, liveDestination_.load(), std::forward<Write>(write));
  }
  // Audio thread: whether the connection carries data, so that what is due is for a destination.
  bool isLive() const noexcept { return liveDestination_.load() != 0; }

protected:
  ~MIDIDestinationQueue() = default;

  // Hold mutex_. From now on what is sent waits for `destination`.
  void redirect(MIDIEndpointRef destination) {
    liveDestination_ = 0;
    live_ = false;
    destination_ = destination;
  }
  // Hold mutex_. The audio thread learns the destination before its first message, which it would drop otherwise.
  void goLive() {
    liveDestination_ = destination_;
    live_ = true;
    for (const Waiting& message : waiting_) scheduler_.schedule(destination_, message.hostTime, message.message);
    waiting_.clear();
  }
  // Hold mutex_. What waited is lost; the next send to the destination tries again.
  void giveUp() {
    liveDestination_ = 0;
    live_ = false;
    destination_ = 0;
    waiting_.clear();
  }

  mutable std::mutex mutex_;
  MIDIEndpointRef destination_ = 0; // under mutex_

private:
  struct Waiting {
    std::uint64_t hostTime;
    MIDIShortMessage message;
  };

  bool live_ = false;
  std::vector<Waiting> waiting_;                    // sent before the connection carried data
  std::atomic<MIDIEndpointRef> liveDestination_{0}; // read by the audio thread
  MIDIOutputScheduler scheduler_;
};

// Of a backend's output ports: the one that serves `destination` already, else one that serves none, else one that
// has nothing left to write for the destination it served; none when all are busy. The caller assigns it.
template <typename Ports> auto* portFor(Ports& ports, MIDIEndpointRef destination) {
  using Port = typename Ports::value_type::element_type;
  for (const auto& port : ports)
    if (port->destination() == destination) return static_cast<Port*>(port.get());
  for (const auto& port : ports)
    if (port->destination() == 0 && port->isDrained()) return static_cast<Port*>(port.get());
  for (const auto& port : ports)
    if (port->isDrained()) return static_cast<Port*>(port.get());
  return static_cast<Port*>(nullptr);
}

} // namespace zemtrio
