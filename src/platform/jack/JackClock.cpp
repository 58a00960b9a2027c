#include "platform/jack/JackClock.h"

#include "platform/runtime/HostClock.h"

#include <jack/jack.h>

#include <algorithm>
#include <array>

namespace zemtrio {

namespace {

constexpr int readings = 16;
// JACK truncates to whole microseconds: its clock is on average half a microsecond ahead of what it says.
constexpr std::int64_t truncation = 500;

} // namespace

// Each reading brackets one JACK reading between two host readings. The median of their offsets ignores the
// readings that a thread switch stretched.
void JackClock::measure() noexcept {
  const HostClock host;
  std::array<std::int64_t, readings> offsets{};
  for (std::int64_t& offset : offsets) {
    const auto before = static_cast<std::int64_t>(host.nowHostTime());
    const auto jack = static_cast<std::int64_t>(jack_get_time() * 1000U);
    const auto after = static_cast<std::int64_t>(host.nowHostTime());
    offset = before + (after - before) / 2 - jack - truncation;
  }
  std::nth_element(offsets.begin(), offsets.begin() + readings / 2, offsets.end());
  offset_ = offsets[readings / 2];
}

} // namespace zemtrio
