#pragma once

#include <compare>
#include <cstdint>

namespace zemtrio {

// A key held on the external keyboard: the same note on two channels is two keys.
struct PhysicalKey {
  std::uint8_t channel = 0; // 0-15
  std::uint8_t note = 0;

  auto operator<=>(const PhysicalKey&) const = default;
};

} // namespace zemtrio
