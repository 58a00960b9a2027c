/*
 * Derives the seconds from host time, so both readings agree.
 */
#include "platform/Clock.h"

#include "platform/HostClock.h"

double Clock::nowSeconds() const noexcept { return HostClock::seconds(nowHostTime()); }
