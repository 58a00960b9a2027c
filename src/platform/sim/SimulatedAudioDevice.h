#pragma once

#include "platform/audio/AudioFormat.h"
#include "platform/audio/AudioGraph.h"
#include "platform/audio/AudioRoute.h"
#include "platform/audio/PCMBuffer.h"
#include "platform/runtime/AudioCycle.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Executor.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace zemtrio {

// An audio device without hardware. Its frame clock starts at the clock's time of creation and runs at the
// format's rate; rendering is pulled, either frame by frame by a test (pull) or at real-time pace by a
// SimulatedOutputThread (render), never both. The input plays back what a test fed, then silence.
class SimulatedAudioDevice {
public:
  SimulatedAudioDevice(const Clock& clock, Executor& events, const AudioFormat& format, const AudioRoute& route);
  SimulatedAudioDevice(const SimulatedAudioDevice&) = delete;
  SimulatedAudioDevice& operator=(const SimulatedAudioDevice&) = delete;

  AudioGraph& graph() noexcept { return *graph_; }
  // The next frame to render.
  std::int64_t sampleTime() const noexcept { return sampleTime_; }
  // Host time of a frame on the device's clock.
  std::uint64_t hostTime(std::int64_t sampleTime) const noexcept;

  // Test thread: renders the next `frames` frames and returns them (silence while interrupted).
  PCMBuffer pull(std::size_t frames);
  // Test thread: the next `frames` frames go by without the graph, as when a server runs cycles without a client
  // that was late.
  void miss(std::size_t frames) noexcept { sampleTime_ += static_cast<std::int64_t>(frames); }
  // Test thread: queues input that the following pulls consume; a buffer with fewer channels repeats its last.
  void feedInput(const PCMBuffer& input);

  // The simulated output thread: renders the next frames into `outputs` with silent input.
  void render(std::span<float* const> outputs, std::size_t frames) noexcept;

  // What an audio system does to a device.
  void beginInterruption();
  void endInterruption();
  void resetMediaServices();
  void changeRoute(const AudioRoute& route);

private:
  AudioCycle nextCycle(std::size_t frames) noexcept;

  AudioFormat format_;
  std::uint64_t origin_;
  std::int64_t sampleTime_ = 0;
  std::shared_ptr<AudioGraph> graph_;
  std::vector<std::vector<float>> input_; // per channel, not yet consumed
};

} // namespace zemtrio
