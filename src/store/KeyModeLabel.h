#pragma once

#include "theory/KeyMode.h"

#include <array>
#include <string_view>

namespace zemtrio {

// The key modes as the settings and key pickers list them, with their display labels; the raw texts are
// KeyMode's own.
inline constexpr std::array<KeyMode, 2> allKeyModes = {KeyMode::major, KeyMode::minor};

// "Major" or "Minor".
std::string_view label(KeyMode mode);

} // namespace zemtrio
