/*
 * Puts a simulated audio device and a simulated MIDI platform on one virtual clock and hands them
 * out through the Backend interface.
 */
#pragma once

#include "platform/backend/Backend.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/sim/SimulatedAudioDevice.h"
#include "platform/sim/SimulatedMIDIPlatform.h"

#include <atomic>
#include <memory>

namespace zemtrio {

inline constexpr AudioFormat deviceFormat{48'000, 2};

// A server's backend on the virtual clock: the test pulls its output.
class PulledBackend final : public Backend {
public:
  // The one executor serves the device and fills both executor parameters of the MIDI platform.
  PulledBackend(VirtualClock& clock, Executor& events, const AudioRoute& route, bool simulated = false)
      : device(clock, events, deviceFormat, route),
        midi_(std::make_shared<SimulatedMIDIPlatform>(clock, events, events)), simulated_(simulated) {}

  AudioGraph& audio() noexcept override { return device.graph(); }
  MIDIPlatform& midi() noexcept override { return *midi_; }
  bool isSimulated() const noexcept override { return simulated_; }
  bool lostItsServer() const noexcept override { return lost; }

  SimulatedAudioDevice device;
  // Public so that a test can set it directly; atomic so that lostItsServer() may be read from
  // another thread meanwhile.
  std::atomic<bool> lost{false};

private:
  std::shared_ptr<SimulatedMIDIPlatform> midi_;
  bool simulated_;
};

} // namespace zemtrio
