#pragma once

#include "platform/audio/AudioFormat.h"
#include "platform/audio/PCMBuffer.h"
#include "platform/runtime/AudioCycle.h"
#include "platform/runtime/SpscQueue.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace zemtrio {

// Collects the input into buffers of a fixed frame count for the input tap. The audio thread fills
// preallocated slots; the graph's thread takes the full ones as copies and gives the slots back. About a
// second of input can wait; beyond that the audio thread drops input rather than wait. Cycles the server ran
// without us (up to a second of them) are kept as silence, so that what follows stays on its frames.
class InputTapRecorder {
public:
  InputTapRecorder(const AudioFormat& format, std::size_t bufferFrames);
  InputTapRecorder(const InputTapRecorder&) = delete;
  InputTapRecorder& operator=(const InputTapRecorder&) = delete;

  // Audio thread: appends this cycle's input, after silence for the frames since the last cycle it did not see; a
  // channel without input records silence.
  void record(const AudioCycle& cycle, std::span<const float* const> inputs) noexcept;

  // The graph's thread: copies of the buffers filled since the last call, each with the host time of its
  // first frame.
  std::vector<std::pair<PCMBuffer, std::uint64_t>> takeFilled();

private:
  struct Filled {
    std::uint32_t slot = 0;
    std::uint64_t hostTime = 0;
  };
  static constexpr std::size_t maxSlots = 256;

  // `frames` frames of `inputs` (none: silence), the first at `hostTime`.
  void append(std::uint64_t hostTime, double ticksPerFrame, std::size_t frames,
              std::span<const float* const> inputs) noexcept;
  bool beginSlot(std::uint64_t hostTime) noexcept;

  std::size_t bufferFrames_;
  std::vector<PCMBuffer> slots_;
  SpscQueue<std::uint32_t, maxSlots> free_;
  SpscQueue<Filled, maxSlots> filled_;
  // Audio thread only: the slot being filled.
  bool filling_ = false;
  Filled current_;
  std::size_t currentFrames_ = 0;
  std::size_t largestGap_ = 0;
  std::optional<std::int64_t> nextSampleTime_;
};

} // namespace zemtrio
