#pragma once

#include <cstddef>

namespace zemtrio {

// The bounds of a loop that the store keeps and an import may make: beyond them analysis and playback plans
// would grow without bound.
namespace LoopLimits {

inline constexpr double longestLoopSeconds = 24 * 60 * 60;
inline constexpr double fastestTempo = 1000;
// The shortest loop a recording makes; an imported file whose notes all start at once lasts this long.
inline constexpr double shortestLoopSeconds = 0.01;
// Events of all layers together: some 200 MB as the store writes them, and hours of the densest playing.
inline constexpr std::size_t mostEvents = 1'000'000;

} // namespace LoopLimits

} // namespace zemtrio
