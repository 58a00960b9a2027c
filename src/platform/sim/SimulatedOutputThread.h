#pragma once

#include "platform/sim/SimulatedAudioDevice.h"

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace zemtrio {

// Drives a simulated device at real-time pace on a thread of its own, as a sound card would: each period is
// rendered when the host clock reaches its first frame, and the sound is discarded. So playback positions,
// completions and timers behave as with a device.
class SimulatedOutputThread {
public:
  SimulatedOutputThread(SimulatedAudioDevice& device, std::size_t periodFrames);
  // Stops after the period in progress.
  ~SimulatedOutputThread();
  SimulatedOutputThread(const SimulatedOutputThread&) = delete;
  SimulatedOutputThread& operator=(const SimulatedOutputThread&) = delete;

private:
  void run();

  SimulatedAudioDevice& device_;
  std::size_t periodFrames_;
  std::vector<float> samples_;
  std::vector<float*> outputs_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

} // namespace zemtrio
