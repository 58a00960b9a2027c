#pragma once

#include "loops/SavedLoop.h"
#include "progression/SavedProgression.h"
#include "store/AppSettings.h"
#include "store/StoreLoad.h"

#include <optional>
#include <vector>

namespace zemtrio {

// What start-up reads from the store, gathered as the loads arrive.
struct StoredState {
  std::optional<StoreLoad<AppSettings>> settings;
  std::optional<StoreLoad<std::vector<SavedProgression>>> progressions;
  std::optional<StoreLoad<std::vector<SavedLoop>>> loops;

  bool complete() const noexcept { return settings && progressions && loops; }
};

} // namespace zemtrio
