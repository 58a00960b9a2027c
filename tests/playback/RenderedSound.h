#pragma once

#include "platform/audiofile/AudioFileReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// What another client heard of `zemtrio-cli play`, against the file `render` wrote for the same options.
namespace RenderedSound {

// Live playback renders in 100 ms blocks, `render` in larger ones: the envelopes, worked out block by block,
// differ in the last bits of a float (far below -100 dB).
inline constexpr float sameSound = 1e-5F;

// Cycles a busy machine may run without the player during one run.
inline constexpr int mostDroppedCycles = 4;

// The audio thread flushes denormals to zero; a file written without it keeps them.
inline float flushed(float sample) { return std::fpclassify(sample) == FP_SUBNORMAL ? 0.0F : sample; }

inline std::size_t firstSound(const std::vector<float>& channel) {
  return static_cast<std::size_t>(
      std::ranges::find_if(channel, [](float sample) { return flushed(sample) != 0; }) - channel.begin());
}

// Every channel of an audio file.
inline std::vector<std::vector<float>> read(const std::filesystem::path& path) {
  AudioFileReader reader(path);
  const PCMBuffer buffer = reader.readAll();
  std::vector<std::vector<float>> channels;
  for (std::size_t c = 0; c < buffer.format().channelCount; ++c)
    channels.emplace_back(buffer.channel(c).begin(), buffer.channel(c).end());
  return channels;
}

// Where what was heard differs from the rendered file, found from the first sound of each; none when it is the
// same sound throughout and silence after it. A server without real-time scheduling on a busy machine may run a
// cycle without a client that is late. Then either the player's cycle never reaches the recorder (silence where
// it was, after which the sound goes on in step) or the player misses the cycle (silence or its previous cycle,
// after which the sound goes on one period later). Such dropped cycles are skipped, a few at most; any other
// difference counts.
inline std::optional<std::string> difference(const std::vector<std::vector<float>>& expected,
                                             const std::array<std::vector<float>, 2>& heard, std::size_t period) {
  const auto same = [&](std::size_t heardFrame, std::size_t expectedFrame) {
    return heardFrame < heard[0].size() && std::ranges::all_of(std::array{0, 1}, [&](int c) {
             const auto channel = static_cast<std::size_t>(c);
             return std::fabs(heard[channel][heardFrame] - flushed(expected[channel][expectedFrame])) <= sameSound;
           });
  };
  // A whole period of the sound from here on.
  const auto goesOn = [&](std::size_t heardFrame, std::size_t expectedFrame) {
    for (std::size_t k = 0; k < period && expectedFrame + k < expected[0].size(); ++k)
      if (!same(heardFrame + k, expectedFrame + k)) return false;
    return true;
  };
  const auto silentFor = [&](std::size_t heardFrame, std::size_t frames) {
    return heardFrame + frames <= heard[0].size() &&
           std::all_of(heard[0].begin() + static_cast<std::ptrdiff_t>(heardFrame),
                       heard[0].begin() + static_cast<std::ptrdiff_t>(heardFrame + frames),
                       [](float sample) { return sample == 0; });
  };
  // How far to move on in what was heard and in the file past a run of dropped cycles, and how many there were; none
  // when there is no such run here of at most `cycles`.
  struct Skip {
    std::size_t heardFrames = 0;
    std::size_t expectedFrames = 0;
    int cycles = 0;
  };
  const auto droppedCycles = [&](std::size_t heardFrame, std::size_t expectedFrame, int cycles) -> std::optional<Skip> {
    for (int count = 1; count <= cycles; ++count) {
      const std::size_t frames = static_cast<std::size_t>(count) * period;
      if (goesOn(heardFrame + frames, expectedFrame)) return Skip{frames, 0, count};
      for (std::size_t gap = frames - period + 1; gap <= frames && silentFor(heardFrame, gap); ++gap)
        if (goesOn(heardFrame + gap, expectedFrame + gap)) return Skip{gap, gap, count};
    }
    return std::nullopt;
  };
  std::size_t at = firstSound(heard[0]);
  int dropped = 0;
  for (std::size_t frame = firstSound(expected[0]); frame < expected[0].size(); ++frame, ++at) {
    if (same(at, frame)) continue;
    const auto skip = droppedCycles(at, frame, mostDroppedCycles - dropped);
    if (!skip)
      return at >= heard[0].size() ? std::string("the recording ends before the tail")
                                   : "frame " + std::to_string(frame) + " of the file differs: " +
                                         std::to_string(heard[0][at]) + " for " + std::to_string(expected[0][frame]);
    dropped += skip->cycles;
    at += skip->heardFrames;
    frame += skip->expectedFrames;
  }
  if (dropped > 0) std::cerr << dropped << " cycle(s) ran without the player on this busy machine\n";
  for (const std::vector<float>& channel : heard)
    if (!std::all_of(channel.begin() + static_cast<std::ptrdiff_t>(std::min(at, channel.size())), channel.end(),
                     [](float sample) { return sample == 0; }))
      return std::string("sound after the last bar's release");
  return std::nullopt;
}

} // namespace RenderedSound

} // namespace zemtrio
