#pragma once

#include "platform/midi/MIDIEndpoint.h"
#include "platform/midi/MIDIOutputScheduler.h"
#include "platform/midi/MIDIShortMessage.h"
#include "platform/pipewire/PipeWireGraphSnapshot.h"
#include "platform/pipewire/PipeWireLink.h"
#include "platform/runtime/AudioCycle.h"

#include <pipewire/pipewire.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zemtrio {

// One of our MIDI output ports, linked to one destination at a time. Senders give it a destination and queue
// messages without waiting for the server; the loop thread links the port and, once the link carries data and two
// more cycles have run, lets the messages that waited for it through; the audio thread writes each as a MIDI
// control at its frame. It takes another destination only when nothing sent to the last one is left to write.
class PipeWireMIDIOutput {
public:
  // `port`: our filter's port, whose buffers the audio thread fills.
  explicit PipeWireMIDIOutput(void* port) : port_(port) {}
  PipeWireMIDIOutput(const PipeWireMIDIOutput&) = delete;
  PipeWireMIDIOutput& operator=(const PipeWireMIDIOutput&) = delete;

  // Senders, one at a time (the loop thread may run alongside). None is 0.
  MIDIEndpointRef destination() const;
  // Whether it may take another destination: nothing sent is waiting for the link or for its frame.
  bool isDrained() const;
  // Follows `destination` (the port with global id `destinationPort`) from now on; linking is the loop thread's.
  void assign(MIDIEndpointRef destination, std::uint32_t destinationPort);
  // False when the message is lost because too many are waiting.
  bool schedule(std::uint64_t hostTime, const MIDIShortMessage& message);
  // Drops what was sent and is not written yet.
  void flush();

  // The loop thread: moves the link on by a step (`ownPort`: this port's global id; `cycles`: cycles run so far);
  // true while it waits for the server.
  bool step(pw_core* core, std::uint32_t ownPort, std::uint64_t cycles, std::uint64_t nowHostTime);
  // The loop thread: when the destination's port is gone from the graph, what waited for it is dropped.
  void follow(const PipeWireGraphSnapshot& graph);

  // Audio thread: writes the messages that fall due in this cycle.
  void process(const AudioCycle& cycle) noexcept;

private:
  enum class State { unused, toLink, linking, settling, live };
  struct Waiting {
    std::uint64_t hostTime;
    MIDIShortMessage message;
  };

  // Hold mutex_.
  void goLive();
  void giveUp();

  void* port_;
  std::unique_ptr<PipeWireLink> link_; // the loop thread's

  mutable std::mutex mutex_;
  State state_ = State::unused;
  MIDIEndpointRef destination_ = 0;
  std::uint32_t destinationPort_ = 0;
  std::uint64_t assignment_ = 0;     // tells the loop thread that the destination changed
  std::uint64_t linkedAssignment_ = 0;
  std::uint64_t deadline_ = 0;       // host time by which the link should carry data
  std::uint64_t settlingFrom_ = 0;   // cycles run when it did
  std::vector<Waiting> waiting_;     // sent before the link carried data

  std::atomic<MIDIEndpointRef> liveDestination_{0}; // read by the audio thread
  MIDIOutputScheduler scheduler_;
};

} // namespace zemtrio
