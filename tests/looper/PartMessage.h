#pragma once

#include <array>
#include <cstdint>

namespace zemtrio {

// A message of a part a test keyboard plays: seconds from the part's start, and its three bytes.
struct PartMessage {
  double time = 0;
  std::array<std::uint8_t, 3> bytes{};
};

} // namespace zemtrio
