#pragma once

#include <stdexcept>

namespace zemtrio {

// When a repeating timer fires, in seconds: first after `firstDelay` (0 = at once), then every `interval`.
// `leeway` is how late a firing may come; our executors fire as soon as they can, so it records the caller's
// tolerance rather than buying coalescing.
struct TimerSchedule {
  double firstDelay = 0;
  double interval = 0;
  double leeway = 0;

  // A timer without a positive interval would never let time move on.
  void requirePositiveInterval() const {
    if (!(interval > 0)) throw std::invalid_argument("A repeating timer needs a positive interval");
  }
};

} // namespace zemtrio
