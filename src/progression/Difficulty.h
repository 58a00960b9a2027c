#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace zemtrio {

// Difficulty of the generated solo; with its stored raw texts and display labels.
enum class Difficulty { beginner, intermediate, advanced };

// Every case, in the order pickers list them.
inline constexpr std::array<Difficulty, 3> allDifficulties = {Difficulty::beginner, Difficulty::intermediate,
                                                              Difficulty::advanced};

// The stored raw text, equal to the case name.
std::string_view toString(Difficulty value);
// The case whose raw text is exactly the given text; nothing for any other text.
std::optional<Difficulty> difficultyFromString(std::string_view text);
// The display label shown by the settings sheet.
std::string_view label(Difficulty value);

} // namespace zemtrio
