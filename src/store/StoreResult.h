#pragma once

#include "platform/runtime/PlatformError.h"

#include <optional>
#include <variant>

namespace zemtrio {

// What a store operation hands back to its caller: the value, or the error it failed with.
template <typename Value> using StoreResult = std::variant<Value, PlatformError>;

// The outcome of an operation without a value: no error is success.
using StoreOutcome = std::optional<PlatformError>;

} // namespace zemtrio
