#pragma once

#include "platform/backend/Backend.h"
#include "platform/runtime/HostClock.h"
#include "platform/sim/SimulatedAudioDevice.h"
#include "platform/sim/SimulatedMIDIPlatform.h"
#include "platform/sim/SimulatedOutputThread.h"

#include <memory>
#include <string>

namespace zemtrio {

// What runs when no audio server does: a simulated 48 kHz stereo output that advances in real time on a
// thread of its own and discards the sound, and a MIDI platform without devices. The route says so.
class SimulatedBackend final : public Backend {
public:
  // Why sound goes nowhere, as its route says.
  static constexpr const char* routeName = "No audio server is running (start PipeWire or JACK)";
  static constexpr const char* noJackServerRouteName = "No JACK server is running (sound is discarded)";
  static constexpr const char* noPipeWireRouteName = "PipeWire is not running (sound is discarded)";
  static constexpr const char* noJackRouteName = "JACK could not be loaded (sound is discarded)";
  static constexpr const char* noPipeWireModuleRouteName = "PipeWire could not be loaded (sound is discarded)";
  static constexpr const char* noServerModuleRouteName = "Neither PipeWire nor JACK could be loaded (sound is discarded)";
  static constexpr const char* serverStoppedRouteName = "The audio server stopped (sound is discarded)";

  // `route` names why sound goes nowhere.
  explicit SimulatedBackend(Executor& events, const std::string& route = routeName);

  AudioGraph& audio() noexcept override { return device_.graph(); }
  MIDIPlatform& midi() noexcept override { return *midi_; }
  bool isSimulated() const noexcept override { return true; }

private:
  HostClock clock_;
  SimulatedAudioDevice device_;
  std::shared_ptr<SimulatedMIDIPlatform> midi_;
  SimulatedOutputThread output_; // last, so that it stops first
};

} // namespace zemtrio
