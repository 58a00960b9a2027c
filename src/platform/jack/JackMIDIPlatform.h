#pragma once

#include "platform/jack/JackMIDIOutput.h"
#include "platform/jack/JackMIDIThread.h"
#include "platform/midi/MIDIInputQueue.h"
#include "platform/midi/MIDIPlatform.h"
#include "platform/runtime/AudioCycle.h"
#include "platform/runtime/Executor.h"

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// The MIDI platform on a JACK client: other clients' MIDI output ports are our sources, their MIDI input ports
// our destinations; the owner of an endpoint is the program or bridged device that owns it (ServerPortName), and
// an endpoint is hardware when its port is physical.
// Sources connect to our one MIDI input port. Each destination sent to gets one of our MIDI output ports,
// connected to it alone, which it keeps while anything sent to it is left to write: switching between
// destinations loses nothing. Sending never waits for the server; the MIDI thread makes the connections. The MIDI
// thread is rung for what it has to do: input that arrived, an output to connect.
class JackMIDIPlatform final : public MIDIPlatform {
public:
  // Registers "midi_in" and the output ports "midi_out", "midi_out_2" ... on the client, which is not active yet.
  // The MIDI thread must outlive the platform's use.
  JackMIDIPlatform(jack_client_t* client, Executor& notifications, JackMIDIThread& midiThread);

  std::vector<MIDIEndpoint> sources() override;
  std::vector<MIDIEndpoint> destinations() override;
  void connectSource(MIDIEndpointRef source) override;
  void disconnectSource(MIDIEndpointRef source) override;
  bool send(MIDIEndpointRef destination, const MIDIPacketList& packets) override;
  void flush(MIDIEndpointRef destination) override;
  std::uint64_t droppedInputWords() const override { return inputQueue_.dropped(); }
  bool isDrained() const override;

  // Audio thread: moves this cycle's input to the receive queue (ringing the MIDI thread once when any came) and
  // writes the output that falls due.
  void process(const AudioCycle& cycle) noexcept;
  // MIDI thread: delivers what arrived since the last call as one event list.
  void deliverReceived();
  // MIDI thread: moves the output ports' connections on by a step; whether one still waits for the server (and
  // wants the next step soon).
  bool connectOutputs();
  // JACK's notification thread: a MIDI port came or went (`goneName`, which forgets its reference), was
  // renamed (`goneName` is the old name) or was connected or disconnected (no name).
  void portsChanged(const char* goneName);
  // The server has shut down: no more calls into JACK, no endpoints.
  void serverGone() noexcept { alive_ = false; }

private:
  std::vector<MIDIEndpoint> endpoints(unsigned long direction);
  bool isPhysical(const std::string& fullName) const;
  std::optional<std::string> portName(MIDIEndpointRef ref) const;
  JackMIDIOutput* outputFor(MIDIEndpointRef destination, const std::string& name);

  // At most this many destinations have messages on their way at once.
  static constexpr std::size_t outputCount = 4;

  jack_client_t* client_;
  JackMIDIThread& midiThread_;
  jack_port_t* input_;
  std::string ownPrefix_; // "<our client name>:"
  std::atomic<bool> alive_{true};

  // Port names to references; a port that goes away forgets its reference.
  mutable std::mutex refsMutex_;
  std::map<std::string, MIDIEndpointRef> refs_;
  MIDIEndpointRef nextRef_ = 1;

  // Senders, one at a time: which output serves which destination.
  std::mutex sendMutex_;
  std::array<std::unique_ptr<JackMIDIOutput>, outputCount> outputs_;

  MIDIInputQueue inputQueue_;
};

} // namespace zemtrio
