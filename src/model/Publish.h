#pragma once

#include "platform/runtime/ChangeSignal.h"

#include <utility>

namespace zemtrio {

// A new value of an observable field: stored and announced on `changed` only when it differs. Whether it did.
template <typename Value> bool publish(ChangeSignal& changed, Value& field, Value value) {
  if (field == value) return false;
  field = std::move(value);
  changed.emit();
  return true;
}

} // namespace zemtrio
