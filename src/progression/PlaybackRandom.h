#pragma once

#include <cstdint>

// The published SplitMix64 generator: one seed always gives the same sequence.
class PlaybackRandom {
public:
  explicit PlaybackRandom(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next();

private:
  std::uint64_t state_;
};
