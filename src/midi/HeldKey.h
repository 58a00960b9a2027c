#pragma once

#include <compare>
#include <cstdint>

namespace zemtrio {

// A key held on a keyboard: the same note on two channels is two keys.
struct HeldKey {
  std::uint8_t channel = 0; // 0-15
  std::uint8_t note = 0;

  auto operator<=>(const HeldKey&) const = default;
};

} // namespace zemtrio
