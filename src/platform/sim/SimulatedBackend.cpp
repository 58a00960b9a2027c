/*
 * Builds the backend's device and MIDI platform on one host clock; a period of 256 frames at 48
 * kHz lasts about 5.3 ms.
 */
#include "platform/sim/SimulatedBackend.h"

namespace zemtrio {

namespace {

constexpr AudioFormat format{48000, 2};
constexpr std::size_t periodFrames = 256;

} // namespace

SimulatedBackend::SimulatedBackend(Executor& events, const std::string& route)
    : device_(clock_, events, format, AudioRoute{{route}, {}}),
      midi_(std::make_shared<SimulatedMIDIPlatform>(clock_, events, events)), output_(device_, periodFrames) {}

} // namespace zemtrio
