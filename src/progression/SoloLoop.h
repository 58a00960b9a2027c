#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace zemtrio {

// How many passes of the progression the generated solo spans before it repeats;
// with its stored raw texts and display labels.
enum class SoloLoop { once, twice, fourTimes, infinite };

// Every case, in the order pickers list them.
inline constexpr std::array<SoloLoop, 4> allSoloLoops = {SoloLoop::once, SoloLoop::twice, SoloLoop::fourTimes,
                                                         SoloLoop::infinite};

// The stored raw text, equal to the case name.
std::string_view toString(SoloLoop value);
// The case whose raw text is exactly the given text; nothing for any other text.
std::optional<SoloLoop> soloLoopFromString(std::string_view text);
// The display label shown by the settings sheet.
std::string_view label(SoloLoop value);

} // namespace zemtrio
