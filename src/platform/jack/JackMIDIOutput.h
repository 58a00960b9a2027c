#pragma once

#include "platform/midi/MIDIEndpoint.h"
#include "platform/midi/MIDIDestinationQueue.h"
#include "platform/runtime/AudioCycle.h"

#include <jack/jack.h>

#include <cstdint>
#include <string>

namespace zemtrio {

// One of our MIDI output ports, connected to one destination at a time (MIDIDestinationQueue). The MIDI thread
// connects the port and, once the server runs the connection, lets the messages that waited for it through; the
// audio thread writes each at its frame.
class JackMIDIOutput final : public MIDIDestinationQueue {
public:
  // Registers the port on the client. Throws std::runtime_error when the server refuses.
  JackMIDIOutput(jack_client_t* client, const std::string& portName);

  // Senders: follows `destination` (the port `name`) from now on; connecting is left to the MIDI thread.
  void assign(MIDIEndpointRef destination, const std::string& name);

  // The MIDI thread: moves the connection on by a step; never holds the lock across a call into the server.
  // Whether the connection still waits for the server.
  bool connect();

  // Audio thread: writes the messages that fall due in this cycle.
  void process(const AudioCycle& cycle) noexcept;

private:
  enum class State { unused, toConnect, connecting, settling, live };

  // Hold mutex_.
  void stop();
  bool isConnecting() const noexcept;

  jack_client_t* client_;
  jack_port_t* port_;

  // Under mutex_.
  State state_ = State::unused;
  std::string name_;
  std::uint64_t assignment_ = 0;    // tells the MIDI thread that the destination changed while it was unlocked
  std::uint64_t deadline_ = 0;      // host time by which the server should run the connection
  jack_nframes_t settlingFrom_ = 0; // frame time at which the server reported the connection
};

} // namespace zemtrio
