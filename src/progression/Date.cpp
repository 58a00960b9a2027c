/*
 * Passes the system clock's time since its epoch to fromUnixSeconds as fractional seconds.
 */
#include "progression/Date.h"

#include <chrono>

Date Date::now() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return fromUnixSeconds(std::chrono::duration<double>(sinceEpoch).count());
}
