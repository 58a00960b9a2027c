#pragma once

#include "progression/ProgressionNoteSink.h"
#include "progression/ProgressionSequence.h"

#include <optional>

namespace zemtrio {

// How many bars of a run sound: every bar, on and on (the app), or a set number followed by silence (a command
// that plays N bars). The sequence goes on either way, so the bar lookups and positions stay as they are.
struct BarLimit {
  std::optional<long long> bars; // none: every bar
  long long handedOn = 0;

  // Prepares the sequence through `through`, handing `sink` only the bars within the limit.
  void prepare(ProgressionSequence& sequence, double through, ProgressionNoteSink& sink);
};

} // namespace zemtrio
