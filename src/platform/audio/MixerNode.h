#pragma once

#include <atomic>

namespace zemtrio {

// A node that sums what is connected to it into its output, scaled by its volume. Made by AudioGraph.
class MixerNode {
public:
  // `output` is the mixer this one feeds; none for the graph's main mixer.
  explicit MixerNode(const MixerNode* output) noexcept : output_(output) {}
  MixerNode(const MixerNode&) = delete;
  MixerNode& operator=(const MixerNode&) = delete;

  // Any thread.
  void setVolume(float volume) noexcept { volume_.store(volume, std::memory_order_relaxed); }
  float volume() const noexcept { return volume_.load(std::memory_order_relaxed); }

  // Audio thread: the product of the volumes from this mixer to the graph's output.
  float gainToOutput() const noexcept {
    float gain = 1;
    for (const MixerNode* mixer = this; mixer != nullptr; mixer = mixer->output_) gain *= mixer->volume();
    return gain;
  }

private:
  std::atomic<float> volume_{1};
  const MixerNode* output_;
};

} // namespace zemtrio
