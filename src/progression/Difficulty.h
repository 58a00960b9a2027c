#pragma once

#include "core/EnumTable.h"

#include <array>
#include <optional>
#include <string_view>

namespace zemtrio {

// Difficulty of the generated solo; with its stored raw texts and display labels.
enum class Difficulty { beginner, intermediate, advanced };

inline constexpr EnumTable<Difficulty, 3> difficultyTexts{{{
    {Difficulty::beginner, "beginner", "Beginner"},
    {Difficulty::intermediate, "intermediate", "Intermediate"},
    {Difficulty::advanced, "advanced", "Advanced"},
}}};

// Every case, in the order pickers list them.
inline constexpr std::array<Difficulty, 3> allDifficulties = difficultyTexts.all();

// The stored raw text.
inline std::string_view toString(Difficulty value) { return difficultyTexts.text(value); }
// The case whose raw text is exactly the given text; nothing for any other text.
inline std::optional<Difficulty> difficultyFromString(std::string_view text) { return difficultyTexts.parse(text); }
// The display label pickers show.
inline std::string_view label(Difficulty value) { return difficultyTexts.label(value); }

} // namespace zemtrio
