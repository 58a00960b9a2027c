#pragma once

#include "platform/midi/MIDIDestinationQueue.h"
#include "platform/midi/MIDIEndpoint.h"
#include "platform/pipewire/PipeWireGraphSnapshot.h"
#include "platform/pipewire/PipeWireLink.h"
#include "platform/runtime/AudioCycle.h"

#include <pipewire/pipewire.h>

#include <cstdint>
#include <memory>

namespace zemtrio {

// One of our MIDI output ports, linked to one destination at a time (MIDIDestinationQueue). The loop thread links
// the port and, once the link carries data and two more cycles have run, lets the messages that waited for it
// through; the audio thread writes each as a MIDI control at its frame.
class PipeWireMIDIOutput final : public MIDIDestinationQueue {
public:
  // `port`: our filter's port, whose buffers the audio thread fills.
  explicit PipeWireMIDIOutput(void* port) : port_(port) {}

  // Senders: follows `destination` (the port with global id `destinationPort`) from now on; linking is the loop
  // thread's.
  void assign(MIDIEndpointRef destination, std::uint32_t destinationPort);

  // The loop thread: moves the link on by a step (`ownPort`: this port's global id; `cycles`: cycles run so far);
  // true while it waits for the server.
  bool step(pw_core* core, std::uint32_t ownPort, std::uint64_t cycles, std::uint64_t nowHostTime);
  // The loop thread: when the destination's port is gone from the graph, what waited for it is dropped.
  void follow(const PipeWireGraphSnapshot& graph);

  // Audio thread: writes the messages that fall due in this cycle.
  void process(const AudioCycle& cycle) noexcept;

private:
  enum class State { unused, toLink, linking, settling, live };

  // Holds mutex_.
  void stop();

  void* port_;
  std::unique_ptr<PipeWireLink> link_; // the loop thread's

  // Under mutex_.
  State state_ = State::unused;
  std::uint32_t destinationPort_ = 0;
  std::uint64_t deadline_ = 0;     // host time by which the link should carry data
  std::uint64_t settlingFrom_ = 0; // cycles run when it did
};

} // namespace zemtrio
