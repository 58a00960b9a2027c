#pragma once

#include "platform/AudioCycle.h"
#include "platform/Executor.h"
#include "platform/MIDIInputQueue.h"
#include "platform/MIDIOutputScheduler.h"
#include "platform/MIDIPlatform.h"

#include <jack/jack.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The MIDI platform on a JACK client: other clients' MIDI output ports are our sources, their MIDI input ports
// our destinations; the owner of an endpoint is the client part of its port name. Sources connect to our one
// MIDI input port; our one MIDI output port is connected to the destination last sent to. Sending to another
// destination than the last reconnects it first and waits (at most a second) until the server runs the new
// connection, so that no message is written into a port that leads nowhere.
class JackMIDIPlatform final : public MIDIPlatform {
public:
  // Registers "midi_in" and "midi_out" on the client, which is not active yet.
  JackMIDIPlatform(jack_client_t* client, Executor& notifications);

  std::vector<MIDIEndpoint> sources() override;
  std::vector<MIDIEndpoint> destinations() override;
  void connectSource(MIDIEndpointRef source) override;
  void disconnectSource(MIDIEndpointRef source) override;
  bool send(MIDIEndpointRef destination, const MIDIPacketList& packets) override;
  void flush(MIDIEndpointRef destination) override;

  // Audio thread: moves this cycle's input to the receive queue and writes the output that falls due.
  void process(const AudioCycle& cycle) noexcept;
  // MIDI receive thread: delivers what arrived since the last call as one event list.
  void deliverReceived();
  // JACK's notification thread: a MIDI port came or went (`goneName`, which forgets its reference), was
  // renamed (`goneName` is the old name) or was connected or disconnected (no name).
  void portsChanged(const char* goneName);
  // The server has shut down: no more calls into JACK, no endpoints.
  void serverGone() noexcept { alive_ = false; }

private:
  std::vector<MIDIEndpoint> endpoints(unsigned long direction);
  std::optional<std::string> portName(MIDIEndpointRef ref) const;
  bool connectOutputTo(MIDIEndpointRef destination, const std::string& name);

  jack_client_t* client_;
  jack_port_t* input_;
  jack_port_t* output_;
  std::string ownPrefix_; // "<our client name>:"
  std::atomic<bool> alive_{true};

  // Port names to references; a port that goes away forgets its reference.
  mutable std::mutex refsMutex_;
  std::map<std::string, MIDIEndpointRef> refs_;
  MIDIEndpointRef nextRef_ = 1;

  // Sending, one thread at a time; JACK calls are made under this lock but never under refsMutex_, which
  // JACK's notification thread takes.
  std::mutex sendMutex_;
  MIDIEndpointRef connectedDestination_ = 0;
  std::atomic<MIDIEndpointRef> liveDestination_{0}; // read by the audio thread

  MIDIOutputScheduler outputQueue_;
  MIDIInputQueue inputQueue_;
};
