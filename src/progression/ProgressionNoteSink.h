#pragma once

#include "progression/ProgressionPlaybackNotePlan.h"

#include <vector>

namespace zemtrio {

// Receives the planned notes of one bar from ProgressionSequence: the PCM renderer or the
// MIDI scheduler. Called on the owning transport's serial queue, never on the audio thread.
class ProgressionNoteSink {
public:
  virtual ~ProgressionNoteSink() = default;

  // The bar's plans (possibly none) and the bar's start on the playback time line, seconds.
  virtual void schedule(const std::vector<ProgressionPlaybackNotePlan>& plans, double barStart) = 0;

protected:
  ProgressionNoteSink() = default;
  ProgressionNoteSink(const ProgressionNoteSink&) = default;
  ProgressionNoteSink& operator=(const ProgressionNoteSink&) = default;
};

} // namespace zemtrio
