#pragma once

#include "theory/ChordTone.h"

#include <string>
#include <vector>

namespace zemtrio {

// The result of naming a set of notes.
struct DetectedChord {
  std::string name;
  std::string tonic;
  std::string quality;
  std::vector<int> pitchClasses;
  std::vector<ChordTone> tones;

  bool operator==(const DetectedChord&) const = default;
};

} // namespace zemtrio
