#pragma once

#include <optional>
#include <string_view>

namespace zemtrio {

enum class KeyMode { major, minor };

std::string_view toString(KeyMode mode);
std::optional<KeyMode> keyModeFromString(std::string_view text);

} // namespace zemtrio
