#pragma once

#include "theory/KeyState.h"

#include <nlohmann/json.hpp>

namespace zemtrio {

// Stored form of a key: {"tonic", "mode", "locked"}, all required.
nlohmann::json keyStateToJson(const KeyState& key);
KeyState keyStateFromJson(const nlohmann::json& value);

} // namespace zemtrio
