/*
 * Derives seconds from the virtual nowHostTime(), so each kind of clock gets matching seconds.
 */
#include "platform/runtime/Clock.h"

#include "platform/runtime/HostClock.h"

namespace zemtrio {

double Clock::nowSeconds() const noexcept { return HostClock::seconds(nowHostTime()); }

} // namespace zemtrio
