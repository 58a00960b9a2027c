#pragma once

#include "platform/midi/MIDIEndpoint.h"
#include "platform/midi/MIDIOutputScheduler.h"
#include "platform/midi/MIDIShortMessage.h"
#include "platform/runtime/AudioCycle.h"

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace zemtrio {

// One of our MIDI output ports, connected to one destination at a time. Senders give it a destination and
// queue messages without waiting for the server; the MIDI thread connects the port and, once the server runs
// the connection, lets the messages that waited for it through; the audio thread writes each at its frame.
// It takes another destination only when nothing sent to the last one is left to write.
class JackMIDIOutput {
public:
  // Registers the port on the client. Throws std::runtime_error when the server refuses.
  JackMIDIOutput(jack_client_t* client, const std::string& portName);
  JackMIDIOutput(const JackMIDIOutput&) = delete;
  JackMIDIOutput& operator=(const JackMIDIOutput&) = delete;

  // Senders, one at a time (the MIDI thread may run alongside). None is 0.
  MIDIEndpointRef destination() const;
  // Whether it may take another destination: nothing sent is waiting for the connection or for its frame.
  bool isDrained() const;
  // Follows `destination` (the port `name`) from now on; connecting is left to the MIDI thread.
  void assign(MIDIEndpointRef destination, const std::string& name);
  // False when the message is lost because too many are waiting.
  bool schedule(std::uint64_t hostTime, const MIDIShortMessage& message);
  // Drops what was sent and is not written yet.
  void flush();

  // The MIDI thread: moves the connection on by a step; never holds the lock across a call into the server.
  void connect();

  // Audio thread: writes the messages that fall due in this cycle.
  void process(const AudioCycle& cycle) noexcept;

private:
  enum class State { unused, toConnect, connecting, settling, live };
  struct Waiting {
    std::uint64_t hostTime;
    MIDIShortMessage message;
  };

  // Hold mutex_.
  void goLive();
  void giveUp();

  jack_client_t* client_;
  jack_port_t* port_;

  mutable std::mutex mutex_;
  State state_ = State::unused;
  MIDIEndpointRef destination_ = 0;
  std::string name_;
  std::uint64_t assignment_ = 0;    // tells the MIDI thread that the destination changed while it was unlocked
  std::uint64_t deadline_ = 0;      // host time by which the server should run the connection
  jack_nframes_t settlingFrom_ = 0; // frame time at which the server reported the connection
  std::vector<Waiting> waiting_;    // sent before the connection ran

  std::atomic<MIDIEndpointRef> liveDestination_{0}; // read by the audio thread
  MIDIOutputScheduler scheduler_;
};

} // namespace zemtrio
