#pragma once

#include "core/EnumTable.h"

#include <array>
#include <optional>
#include <string_view>

namespace zemtrio {

// How many passes of the progression the generated solo spans before it repeats;
// with its stored raw texts and display labels.
enum class SoloLoop { once, twice, fourTimes, infinite };

inline constexpr EnumTable<SoloLoop, 4> soloLoopTexts{{{
    {SoloLoop::once, "once", "1×"},
    {SoloLoop::twice, "twice", "2×"},
    {SoloLoop::fourTimes, "fourTimes", "4×"},
    {SoloLoop::infinite, "infinite", "∞"},
}}};

// Every case, in the order pickers list them.
inline constexpr std::array<SoloLoop, 4> allSoloLoops = soloLoopTexts.all();

// The stored raw text.
inline std::string_view toString(SoloLoop value) { return soloLoopTexts.text(value); }
// The case whose raw text is exactly the given text; nothing for any other text.
inline std::optional<SoloLoop> soloLoopFromString(std::string_view text) { return soloLoopTexts.parse(text); }
// The display label pickers show.
inline std::string_view label(SoloLoop value) { return soloLoopTexts.label(value); }

} // namespace zemtrio
