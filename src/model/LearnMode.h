/*
 * Pairs each LearnMode with its text in one table, read by both conversions so that they cannot
 * drift apart.
 */
#pragma once

#include "core/EnumTable.h"

#include <array>
#include <optional>
#include <string_view>

namespace zemtrio {

// Naming chords, or collecting them into a progression.
enum class LearnMode { identify, progression };

// A new mode needs a row here and a larger count.
inline constexpr EnumTable<LearnMode, 2> learnModeTexts{{{
    {LearnMode::identify, "identify"},
    {LearnMode::progression, "progression"},
}}};

inline std::string_view toString(LearnMode value) { return learnModeTexts.text(value); }
inline std::optional<LearnMode> learnModeFromString(std::string_view text) { return learnModeTexts.parse(text); }

} // namespace zemtrio
