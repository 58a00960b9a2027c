#pragma once

#include <cstdint>

namespace zemtrio {

// The published SplitMix64 generator: one seed always gives the same sequence.
class PlaybackRandom {
public:
  explicit PlaybackRandom(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next();
  // A unit value in [0, 1): (next() >> 11) x 2^-53, exact on every machine.
  double nextUnit();

  std::uint64_t state() const { return state_; }

private:
  std::uint64_t state_;
};

} // namespace zemtrio
