#pragma once

#include "core/EnumTable.h"

#include <array>
#include <optional>
#include <string_view>

namespace zemtrio {

// Ukulele accompaniment style; with its stored raw texts and display labels.
enum class UkuleleStyle { strum, island, fingerpick };

inline constexpr EnumTable<UkuleleStyle, 3> ukuleleStyleTexts{{{
    {UkuleleStyle::strum, "strum", "Strum (down)"},
    {UkuleleStyle::island, "island", "Island strum (D-DU-UDU)"},
    {UkuleleStyle::fingerpick, "fingerpick", "Fingerpick (p-i-m-a)"},
}}};

// Every case, in the order pickers list them.
inline constexpr std::array<UkuleleStyle, 3> allUkuleleStyles = ukuleleStyleTexts.all();

// The stored raw text.
inline std::string_view toString(UkuleleStyle value) { return ukuleleStyleTexts.text(value); }
// The case whose raw text is exactly the given text; nothing for any other text.
inline std::optional<UkuleleStyle> ukuleleStyleFromString(std::string_view text) {
  return ukuleleStyleTexts.parse(text);
}
// The display label pickers show.
inline std::string_view label(UkuleleStyle value) { return ukuleleStyleTexts.label(value); }

} // namespace zemtrio
