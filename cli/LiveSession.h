#pragma once

#include "keyboard/MIDIDevice.h"
#include "platform/backend/Backend.h"
#include "platform/runtime/SerialQueue.h"

#include <memory>
#include <string>

namespace zemtrio {

// The backend of a live command with the executor it reports on. Whatever was posted there before the end (a
// notification handler using the backend, say) has run before the backend goes.
struct LiveSession {
  // What every live command's help says about servers.
  static constexpr const char* serversHelp =
      "Audio servers: JACK (jackd) and PipeWire, natively. Without --server, a running jackd is used, else PipeWire\n"
      "(also where libjack is PipeWire's own: Zemtrio then talks to PipeWire natively); --server jack or\n"
      "--server pipewire uses that one alone. Zemtrio never starts a server.";

  explicit LiveSession(const BackendOptions& options = {});
  ~LiveSession();
  LiveSession(const LiveSession&) = delete;
  LiveSession& operator=(const LiveSession&) = delete;

  // The device the user named, from the endpoints present now; throws UsageError naming those there are.
  MIDIDevice namedDevice(const std::string& name) const;
  // The capture source the user named (findCaptureSource), from those the server has now; throws UsageError naming
  // those there are.
  CaptureSource namedCaptureSource(const std::string& name) const;
  // Why there is nothing to play on, for the server asked for: "no audio server is running (start PipeWire or JACK)".
  std::string noServer() const;
  // Whether the server went away while the command ran (the backend then stands in with a simulated one), or came
  // back under it (restarted, or at another rate): what the command set up was on the graph it left.
  bool lostTheServer() const;

  AudioServer server;
  SerialQueue events;
  std::shared_ptr<Backend> backend;
  const AudioGraph* firstGraph;
};

} // namespace zemtrio
