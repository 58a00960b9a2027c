#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace zemtrio {

// Ukulele accompaniment style; with its stored raw texts and display labels.
enum class UkuleleStyle { strum, island, fingerpick };

// Every case, in the order pickers list them.
inline constexpr std::array<UkuleleStyle, 3> allUkuleleStyles = {UkuleleStyle::strum, UkuleleStyle::island,
                                                                 UkuleleStyle::fingerpick};

// The stored raw text, equal to the case name.
std::string_view toString(UkuleleStyle value);
// The case whose raw text is exactly the given text; nothing for any other text.
std::optional<UkuleleStyle> ukuleleStyleFromString(std::string_view text);
// The display label shown by the settings sheet.
std::string_view label(UkuleleStyle value);

} // namespace zemtrio
