#pragma once

#include <compare>

namespace zemtrio {

// An instant, as seconds since 2001-01-01 00:00:00 UTC (the stored "referenceSeconds").
struct Date {
  double referenceSeconds = 0;

  // Seconds between 1970-01-01 and 2001-01-01.
  static constexpr double unixEpochOffset = 978307200.0;

  static Date now();
  static Date fromUnixSeconds(double seconds) { return Date{seconds - unixEpochOffset}; }
  double unixSeconds() const { return referenceSeconds + unixEpochOffset; }

  auto operator<=>(const Date&) const = default;
};

} // namespace zemtrio
