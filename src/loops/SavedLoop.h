#pragma once

#include "loops/AnalyzedChordSegment.h"
#include "loops/AudioStemReference.h"
#include "loops/LoopLayer.h"
#include "loops/LoopPlaybackSource.h"
#include "loops/MusicalMeter.h"
#include "core/Date.h"
#include "core/Uuid.h"
#include "theory/KeyState.h"

#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// A recorded loop: the base layer first, then the overdubs; times in seconds from the loop start.
struct SavedLoop {
  int schemaVersion = 2;
  Uuid id;
  std::string name;
  Date createdAt;
  Date updatedAt;
  double bpm = 120;
  MusicalMeter meter = MusicalMeter::fourFour;
  double duration = 0;
  std::vector<LoopLayer> layers;
  std::optional<KeyState> key;
  std::vector<AnalyzedChordSegment> chordSegments;
  std::optional<Uuid> associatedProgressionID;
  std::optional<std::vector<AudioStemReference>> audioStems;
  std::optional<LoopPlaybackSource> playbackSource;

  // MIDI without stems; otherwise the user's choice, audio by default.
  LoopPlaybackSource effectivePlaybackSource() const;

  bool operator==(const SavedLoop&) const = default;
};

} // namespace zemtrio
