/*
 * Settles the settings that may be unset or out of range, leaving the record unchanged.
 */
#include "store/AppSettings.h"

#include <algorithm>

namespace zemtrio {

UkuleleStyle AppSettings::effectiveUkuleleStyle() const { return ukuleleStyleSetting.value_or(UkuleleStyle::island); }

// A stored 250 gives 100, and -250 gives -100.
double AppSettings::effectiveAudioLatencyFineAdjustmentMilliseconds() const {
  return std::clamp(audioLatencyFineAdjustmentMilliseconds.value_or(0), -latencyFineAdjustmentLimitMilliseconds,
                    latencyFineAdjustmentLimitMilliseconds);
}

} // namespace zemtrio
