/*
 * Reads the system clock and shifts Unix seconds to the 2001 epoch.
 */
#include "core/Date.h"

#include <chrono>

namespace zemtrio {

Date Date::now() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return fromUnixSeconds(std::chrono::duration<double>(sinceEpoch).count());
}

} // namespace zemtrio
