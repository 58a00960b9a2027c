#pragma once

#include "loops/SavedLoop.h"

namespace zemtrio {

// A phrase of the keyboard's recent past made into a loop. With a tempo found in the phrase the loop has it, its
// meter, and whole bars; without one it has the looper's tempo and meter and lasts as a take of the phrase would.
struct KeptPhrase {
  SavedLoop loop;
  bool tempoFound = false;

  bool operator==(const KeptPhrase&) const = default;
};

} // namespace zemtrio
