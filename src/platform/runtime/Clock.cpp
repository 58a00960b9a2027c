#include "platform/runtime/Clock.h"

#include "platform/runtime/HostClock.h"

double Clock::nowSeconds() const noexcept { return HostClock::seconds(nowHostTime()); }
