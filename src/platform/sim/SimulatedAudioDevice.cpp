/*
 * Drives an AudioGraph from a frame counter instead of hardware. Both pull and render take their
 * cycle from nextCycle, which moves the counter on, and then render only if the graph is running,
 * so time passes during an interruption too. Fed input waits in per-channel vectors that pull
 * drains from the front, even while the graph is stopped.
 */
#include "platform/sim/SimulatedAudioDevice.h"

#include <algorithm>
#include <cmath>

namespace zemtrio {

namespace {

constexpr double ticksPerSecond = 1e9;

} // namespace

SimulatedAudioDevice::SimulatedAudioDevice(const Clock& clock, Executor& events, const AudioFormat& format,
                                           const AudioRoute& route)
    : format_(format), origin_(clock.nowHostTime()), graph_(AudioGraph::make(events, format, format)),
      input_(format.channelCount) {
  graph_->updateRoute(route);
  graph_->setRunning(true);
}

std::uint64_t SimulatedAudioDevice::hostTime(std::int64_t sampleTime) const noexcept {
  // Computed from the origin each time, so rounding does not build up: at 48 kHz frame 256 lies
  // 5,333,333 ticks after the origin and frame 768 exactly 16,000,000.
  return origin_ + static_cast<std::uint64_t>(
                       std::llround(static_cast<double>(sampleTime) * ticksPerSecond / format_.sampleRate));
}

PCMBuffer SimulatedAudioDevice::pull(std::size_t frames) {
  PCMBuffer output(format_, frames);
  output.setFrameLength(frames);
  std::vector<std::vector<float>> input(format_.channelCount, std::vector<float>(frames, 0.0F));
  for (std::size_t c = 0; c < format_.channelCount; ++c) {
    // With 100 samples queued and 256 frames asked for, 100 are copied and the other 156 stay
    // zero.
    const std::size_t count = std::min(frames, input_[c].size());
    std::copy_n(input_[c].begin(), count, input[c].begin());
    input_[c].erase(input_[c].begin(), input_[c].begin() + static_cast<std::ptrdiff_t>(count));
  }
  std::vector<float*> outputs;
  std::vector<const float*> inputs;
  for (std::size_t c = 0; c < format_.channelCount; ++c) {
    outputs.push_back(output.channel(c).data());
    inputs.push_back(input[c].data());
  }
  const AudioCycle cycle = nextCycle(frames);
  if (graph_->isRunning()) graph_->render(cycle, outputs, inputs);
  return output;
}

void SimulatedAudioDevice::feedInput(const PCMBuffer& input) {
  // Without a channel to repeat, the subtraction below would wrap round and the index would not be
  // limited.
  if (input.format().channelCount == 0) return;
  for (std::size_t c = 0; c < format_.channelCount; ++c) {
    const auto samples = input.channel(std::min(c, input.format().channelCount - 1));
    input_[c].insert(input_[c].end(), samples.begin(), samples.end());
  }
}

// The simulated output thread.
void SimulatedAudioDevice::render(std::span<float* const> outputs, std::size_t frames) noexcept {
  const AudioCycle cycle = nextCycle(frames);
  if (graph_->isRunning()) graph_->render(cycle, outputs, {});
}

void SimulatedAudioDevice::beginInterruption() {
  // The state changes before the notification goes out, here and in endInterruption, so that the
  // notice never precedes the change it reports.
  graph_->setRunning(false);
  graph_->notify(AudioNotification::interruptionBegan);
}

void SimulatedAudioDevice::endInterruption() {
  graph_->setRunning(true);
  graph_->notify(AudioNotification::interruptionEnded);
}

void SimulatedAudioDevice::resetMediaServices() { graph_->notify(AudioNotification::reset); }

void SimulatedAudioDevice::changeRoute(const AudioRoute& route) { graph_->updateRoute(route); }

// The rendering thread.
AudioCycle SimulatedAudioDevice::nextCycle(std::size_t frames) noexcept {
  // Built before the counter moves, because a cycle carries the position of its first frame: two
  // cycles of 256 from the start carry 0 and 256.
  const AudioCycle cycle{frames, sampleTime_, hostTime(sampleTime_), ticksPerSecond / format_.sampleRate};
  sampleTime_ += static_cast<std::int64_t>(frames);
  return cycle;
}

} // namespace zemtrio
