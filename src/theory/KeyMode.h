#pragma once

#include "core/EnumTable.h"

#include <optional>
#include <string_view>

namespace zemtrio {

enum class KeyMode { major, minor };

inline constexpr EnumTable<KeyMode, 2> keyModeTexts{{{
    {KeyMode::major, "major", "Major"},
    {KeyMode::minor, "minor", "Minor"},
}}};

// Every case, in the order pickers list them.
inline constexpr std::array<KeyMode, 2> allKeyModes = keyModeTexts.all();

// The stored raw text.
inline std::string_view toString(KeyMode value) { return keyModeTexts.text(value); }
// The case whose raw text is exactly the given text; nothing for any other text.
inline std::optional<KeyMode> keyModeFromString(std::string_view text) { return keyModeTexts.parse(text); }
// The display label pickers show.
inline std::string_view label(KeyMode value) { return keyModeTexts.label(value); }

} // namespace zemtrio
