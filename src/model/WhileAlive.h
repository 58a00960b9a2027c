#pragma once

#include <memory>
#include <utility>

namespace zemtrio {

// A callback that calls `action(owner, arguments...)` only while `owner` lives, so that a store's completion or a
// service's event that comes after a part of the model is gone does nothing.
template <typename Owner, typename Action> auto whileAlive(std::weak_ptr<Owner> owner, Action action) {
  return [owner = std::move(owner), action = std::move(action)](auto&&... arguments) mutable {
    if (const std::shared_ptr<Owner> strong = owner.lock())
      action(*strong, std::forward<decltype(arguments)>(arguments)...);
  };
}

} // namespace zemtrio
