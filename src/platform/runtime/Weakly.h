#pragma once

#include "platform/runtime/Executor.h"

#include <memory>

namespace zemtrio {

// A task that calls `action(owner)` only while `owner` is alive, so that delayed work of an object that is
// gone does nothing: executor.postAfter(0.35, weakly(weak_from_this(), [](Model& model) { ... })).
template <typename Owner, typename Action> Executor::Task weakly(std::weak_ptr<Owner> owner, Action action) {
  return [owner = std::move(owner), action = std::move(action)]() mutable {
    if (const std::shared_ptr<Owner> strong = owner.lock()) action(*strong);
  };
}

} // namespace zemtrio
