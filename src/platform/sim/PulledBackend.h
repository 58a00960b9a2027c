#pragma once

#include "platform/backend/Backend.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/sim/SimulatedAudioDevice.h"
#include "platform/sim/SimulatedMIDIPlatform.h"

#include <atomic>
#include <memory>

namespace zemtrio {

// A server's backend on the virtual clock, for tests and headless sessions: its owner pulls the output.
class PulledBackend final : public Backend {
public:
  static constexpr AudioFormat format{48'000, 2};

  PulledBackend(VirtualClock& clock, Executor& events, const AudioRoute& route, bool simulated = false)
      : device(clock, events, format, route),
        midi_(std::make_shared<SimulatedMIDIPlatform>(clock, events, events)), simulated_(simulated) {}

  AudioGraph& audio() noexcept override { return device.graph(); }
  MIDIPlatform& midi() noexcept override { return *midi_; }
  bool isSimulated() const noexcept override { return simulated_; }
  // Where virtual devices are plugged.
  SimulatedMIDIPlatform& simulatedMIDI() noexcept { return *midi_; }
  bool lostItsServer() const noexcept override { return lost; }

  SimulatedAudioDevice device;
  std::atomic<bool> lost{false};

private:
  std::shared_ptr<SimulatedMIDIPlatform> midi_;
  bool simulated_;
};

} // namespace zemtrio
